import QtQuick
import Murvo

// The composer of the phone chat screens: a strip across the bottom with the field in a pill
// and the send button beside it.
Rectangle {
    id: root

    required property MessageFeed feed
    property string hint: "Scrivi un messaggio\u2026"

    // The keyboard goes where the user can type: the field takes the focus.
    function focusField() {
        field.focusField()
    }

    implicitHeight: Math.max(64, box.height + 16)
    color: Theme.surfaceContainer

    Rectangle {
        id: box
        objectName: "composerBox"
        anchors { left: parent.left; leftMargin: 12; right: sendButton.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
        height: field.height
        radius: 24
        color: Theme.surfaceContainerHighest
    }

    ComposerField {
        id: field
        anchors { left: box.left; right: box.right; verticalCenter: box.verticalCenter }
        feed: root.feed
        hint: root.hint
        minimumHeight: 48
        horizontalPadding: 16
        verticalPadding: 12
        font: Typography.bodyLarge
    }

    SendButton {
        id: sendButton
        anchors { right: parent.right; rightMargin: 8; verticalCenter: box.verticalCenter }
        feed: root.feed
        iconColor: Theme.primary
    }
}
