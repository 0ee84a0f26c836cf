import QtQuick
import Murvo

// The composer of the desktop chat pane: a rounded input box holding the "＋" sign, the field,
// the emoji button and the send button, with the emoji tray opening above it. From the
// keyboard the tray is one stop of the Tab chain; Esc closes it, and so does a send.
Item {
    id: root

    required property MessageFeed feed
    property string hint: "Scrivi un messaggio\u2026"
    property bool emojiTrayOpen: false
    readonly property alias emojis: tray.emojis

    implicitHeight: (tray.visible ? tray.height + 8 : 0) + box.height + 16

    Connections {
        target: root.feed
        function onSent() { root.emojiTrayOpen = false }
    }

    // The keyboard goes where the user can type: the field takes the focus.
    function focusField() {
        field.focusField()
    }

    function closeTray() {
        const hadFocus = tray.hasKeyboard()
        root.emojiTrayOpen = false
        if (hadFocus)
            field.focusField()
    }

    // A tray closed while the keyboard was in it (a send) hands the keyboard to the field.
    onEmojiTrayOpenChanged: if (!emojiTrayOpen && tray.hasKeyboard()) field.focusField()

    Shortcut {
        sequence: "Esc"
        enabled: root.emojiTrayOpen && root.visible
        onActivated: root.closeTray()
    }

    EmojiTray {
        id: tray
        objectName: "emojiTray"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        visible: root.emojiTrayOpen
        onPicked: emoji => root.feed.draft = root.feed.draft + emoji
    }

    Rectangle {
        id: box
        objectName: "composerBox"
        anchors { left: parent.left; leftMargin: 16; right: parent.right; rightMargin: 16; bottom: parent.bottom; bottomMargin: 16 }
        height: Math.max(44, field.height + 12)
        radius: 8
        color: Desk.input
    }

    PlainText {
        id: plus
        objectName: "composerPlus"
        anchors { left: box.left; leftMargin: 14; verticalCenter: box.verticalCenter }
        // A sign, not a control: it reacts to nothing, and a screen reader skips it.
        Accessible.ignored: true
        text: "\uFF0B"
        font: Typography.make(20, Font.Normal)
        color: Desk.muted
    }

    ComposerField {
        id: field
        anchors { left: plus.right; leftMargin: 12; right: emojiButton.left; rightMargin: 4; verticalCenter: box.verticalCenter }
        feed: root.feed
        hint: root.hint
        verticalPadding: 4
        font: Typography.make(15, Font.Normal)
        caretColor: Theme.onSurface
        hintColor: Desk.muted
    }

    IconButton {
        id: emojiButton
        objectName: "emojiButton"
        anchors { right: sendButton.left; verticalCenter: box.verticalCenter }
        iconColor: Desk.muted
        toolTip: "Emoji"
        // Reached with Tab, but a click leaves the keyboard in the field. Opened from the
        // keyboard, the tray takes the keyboard so its emojis can be picked.
        focusPolicy: Qt.TabFocus
        onClicked: {
            if (root.emojiTrayOpen) {
                root.closeTray()
            } else {
                root.emojiTrayOpen = true
                if (activeFocus)
                    tray.takeKeyboard()
            }
        }
        contentItem: PlainText {
            Accessible.ignored: true
            text: "\u{1F60A}"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: "Noto Color Emoji"
            font.pixelSize: 20
        }
    }

    SendButton {
        id: sendButton
        anchors { right: box.right; rightMargin: 4; verticalCenter: box.verticalCenter }
        feed: root.feed
        iconColor: Desk.muted
    }
}
