import QtQuick
import QtQuick.Templates as T
import Murvo

// The composer of every chat view, in either look: a field of one to four lines (scrolling
// beyond) and the send button; the pane's look adds the "＋" sign, the emoji button and the
// emoji tray above the box. Enter and the keypad's Enter send; with Shift either starts a new
// line. The draft lives in the feed: the field only shows it and hands every edit back.
// From the keyboard the tray is one stop of the Tab chain, its emojis picked with the arrows
// and Enter or Space; Esc closes it.
Item {
    id: root

    required property MessageFeed feed
    property int look: MessageRow.Phone
    property string hint: "Scrivi un messaggio\u2026"
    property bool emojiTrayOpen: false

    readonly property bool pane: look === MessageRow.Pane
    readonly property alias field: field
    readonly property var emojis: [
        "\u{1F600}", "\u{1F601}", "\u{1F602}", "\u{1F923}", "\u{1F60A}", "\u{1F60D}", "\u{1F60E}", "\u{1F914}",
        "\u{1F634}", "\u{1F62D}", "\u{1F621}", "\u{1F44D}", "\u{1F44E}", "\u{1F44F}", "\u{1F64F}", "\u{1F4AA}",
        "\u{1F525}", "\u2728", "\u{1F389}", "\u2764\uFE0F", "\u{1F4AF}", "\u{1F440}", "\u{1F91D}", "\u{1F680}"
    ]

    implicitHeight: pane ? (tray.visible ? tray.height + 8 : 0) + box.height + 16
                         : Math.max(64, box.height + 16)

    Connections {
        target: root.feed
        // Emptied after a send, an emoji added at the end: the caret goes where the change was.
        function onDraftChanged() {
            if (field.text !== root.feed.draft) {
                field.text = root.feed.draft
                field.cursorPosition = field.length
            }
        }
        function onSent() { root.emojiTrayOpen = false }
    }

    // The keyboard goes where the user can type: the field takes the focus.
    function focusField() {
        field.forceActiveFocus()
    }

    function closeTray() {
        const hadFocus = grid.activeFocus
        root.emojiTrayOpen = false
        if (hadFocus)
            field.forceActiveFocus()
    }

    // A tray closed while the keyboard was in it (a send) hands the keyboard to the field.
    onEmojiTrayOpenChanged: if (!emojiTrayOpen && grid.activeFocus) field.forceActiveFocus()

    Shortcut {
        sequence: "Esc"
        enabled: root.emojiTrayOpen && root.visible
        onActivated: root.closeTray()
    }

    // The phone look's strip behind the field and the button.
    Rectangle {
        anchors.fill: parent
        visible: !root.pane
        color: Theme.surfaceContainer
    }

    Rectangle {
        id: tray
        objectName: "emojiTray"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 120
        visible: root.pane && root.emojiTrayOpen
        color: Desk.panel

        GridView {
            id: grid
            objectName: "emojiGrid"
            anchors.fill: parent
            clip: true
            cellWidth: width / 8
            cellHeight: cellWidth
            boundsBehavior: Flickable.StopAtBounds
            model: root.pane ? root.emojis : []
            activeFocusOnTab: visible
            keyNavigationEnabled: true
            highlightFollowsCurrentItem: true
            highlightMoveDuration: 0
            Accessible.role: Accessible.List
            Accessible.name: "Emoji"
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                    event.accepted = true
                    if (grid.currentIndex >= 0)
                        root.addEmoji(root.emojis[grid.currentIndex])
                }
            }
            // The keyboard's place in the grid, only while the keyboard is there.
            highlight: Item {
                visible: grid.activeFocus
                Item {
                    anchors.fill: parent
                    anchors.margins: 5
                    FocusRing { controlRadius: 6 }
                }
            }
            delegate: T.AbstractButton {
                id: cell
                objectName: "emojiCell"
                required property string modelData
                width: grid.cellWidth
                height: grid.cellHeight
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                Accessible.name: modelData
                onClicked: root.addEmoji(modelData)
                background: Rectangle {
                    color: "white"
                    radius: 6
                    opacity: cell.pressed ? 0.10 : cell.hovered ? 0.06 : 0
                }
                contentItem: PlainText {
                    Accessible.ignored: true
                    text: cell.modelData
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.family: "Noto Color Emoji"
                    font.pixelSize: 22
                }
            }
        }
    }

    function addEmoji(emoji) {
        root.feed.draft = root.feed.draft + emoji
    }

    // The box around the field: a pill on the phone, the rounded input box of the pane that
    // also holds the signs and buttons.
    Rectangle {
        id: box
        objectName: "composerBox"
        anchors {
            left: parent.left
            leftMargin: root.pane ? 16 : 12
            right: root.pane ? parent.right : sendButton.left
            rightMargin: root.pane ? 16 : 4
            bottom: root.pane ? parent.bottom : undefined
            bottomMargin: 16
            verticalCenter: root.pane ? undefined : parent.verticalCenter
        }
        height: root.pane ? Math.max(44, flick.height + 12) : flick.height
        radius: root.pane ? 8 : 24
        color: root.pane ? Desk.input : Theme.surfaceContainerHighest
    }

    PlainText {
        id: plus
        objectName: "composerPlus"
        visible: root.pane
        anchors { left: box.left; leftMargin: 14; verticalCenter: box.verticalCenter }
        width: visible ? implicitWidth : 0
        // A sign, not a control: it reacts to nothing, and a screen reader skips it.
        Accessible.ignored: true
        text: "\uFF0B"
        font: Typography.make(20, Font.Normal)
        color: Desk.muted
    }

    Flickable {
        id: flick
        anchors {
            left: root.pane ? plus.right : box.left
            leftMargin: root.pane ? 12 : 0
            right: root.pane ? emojiButton.left : box.right
            rightMargin: root.pane ? 4 : 0
            verticalCenter: box.verticalCenter
        }
        // One to four lines; beyond that the field scrolls. Measured from the laid-out text:
        // a templates text area has no implicit height of its own, and a laid-out line is a
        // little taller than the font's height.
        height: Math.max(root.pane ? 0 : 48,
                         field.topPadding + field.bottomPadding
                         + (field.lineCount > 4 ? field.contentHeight * 4 / field.lineCount
                                                : Math.max(field.contentHeight, fieldMetrics.height)))
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        FontMetrics { id: fieldMetrics; font: field.font }

        T.TextArea.flickable: PlainTextArea {
            id: field
            objectName: "composerField"
            leftPadding: root.pane ? 0 : 16
            rightPadding: root.pane ? 0 : 16
            topPadding: root.pane ? 4 : 12
            bottomPadding: root.pane ? 4 : 12
            wrapMode: TextEdit.Wrap
            font: root.pane ? Typography.make(15, Font.Normal) : Typography.bodyLarge
            color: Theme.onSurface
            selectionColor: Theme.primary
            selectedTextColor: Theme.onPrimary
            background: null
            // The hint names the field for a screen reader, also once something is typed.
            Accessible.name: root.hint
            Component.onCompleted: text = root.feed.draft
            onTextChanged: if (root.feed.draft !== text) root.feed.draft = text
            // A steady caret: a blinking one would repaint an idle window twice a second.
            cursorDelegate: Rectangle {
                width: 2
                color: root.pane ? Theme.onSurface : Theme.primary
                visible: field.cursorVisible && field.selectionStart === field.selectionEnd
            }
            Keys.onPressed: event => {
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                        && !(event.modifiers & Qt.ShiftModifier)) {
                    event.accepted = true
                    root.feed.send()
                } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                    // A text area would type a tab; in a chat Tab moves on, as everywhere else.
                    event.accepted = true
                    const next = field.nextItemInFocusChain(event.key === Qt.Key_Tab)
                    if (next)
                        next.forceActiveFocus(event.key === Qt.Key_Tab ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                }
                // With Shift the field itself starts a new line.
            }

            PlainText {
                objectName: "composerHint"
                Accessible.ignored: true
                visible: field.length === 0 && field.preeditText.length === 0
                x: field.leftPadding
                y: field.topPadding
                width: field.width - field.leftPadding - field.rightPadding
                text: root.hint
                elide: Text.ElideRight
                font: field.font
                color: root.pane ? Desk.muted : Theme.onSurfaceVariant
            }
        }
    }

    IconButton {
        id: emojiButton
        objectName: "emojiButton"
        visible: root.pane
        anchors { right: sendButton.left; verticalCenter: box.verticalCenter }
        width: visible ? implicitWidth : 0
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
                    grid.forceActiveFocus()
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

    IconButton {
        id: sendButton
        objectName: "sendButton"
        anchors {
            right: root.pane ? box.right : parent.right
            rightMargin: root.pane ? 4 : 8
            verticalCenter: box.verticalCenter
        }
        iconName: "send"
        iconColor: root.pane ? Desk.muted : Theme.primary
        toolTip: "Invia"
        // Reached with Tab, but a click leaves the keyboard in the field for the next message.
        focusPolicy: Qt.TabFocus
        enabled: !root.feed.sending
        onClicked: root.feed.send()
    }
}
