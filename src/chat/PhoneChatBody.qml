import QtQuick
import Murvo

// The body of a full-window chat on the phone layout, under its app bar: the feed's load error,
// the find bar (Ctrl+F), "Carica precedenti", the messages and the composer. The direct-message and channel screens
// differ only in their bar and their hint.
Item {
    id: root

    required property MessageFeed feed
    property alias hint: composer.hint
    readonly property real composerHeight: composer.height

    // Opening the conversation puts the keyboard in the composer, so the user can type at once.
    function focusComposer() {
        composer.focusField()
    }

    PageKeys {
        enabled: root.visible
        list: list
    }

    ErrorView {
        id: errorBanner
        objectName: "errorBanner"
        anchors { top: parent.top; left: parent.left; right: parent.right }
        visible: root.feed.error !== ""
        height: visible ? implicitHeight : 0
        text: root.feed.error
        tint: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.12)
        horizontalPadding: 16
        verticalPadding: 12
    }

    FindBar {
        id: findBar
        anchors { top: errorBanner.bottom; left: parent.left; right: parent.right }
        feed: root.feed
        active: root.visible
        onClosed: root.focusComposer()
    }

    TextButton {
        id: olderButton
        objectName: "loadOlderButton"
        anchors { top: findBar.bottom; horizontalCenter: parent.horizontalCenter }
        visible: root.feed.messages.count > 0
        height: visible ? implicitHeight : 0
        text: "Carica precedenti"
        onClicked: root.feed.loadOlder()
    }

    MessageList {
        id: list
        anchors { top: olderButton.bottom; left: parent.left; right: parent.right; bottom: composer.top }
        feed: root.feed
        finder: findBar.finder
    }

    PhoneComposer {
        id: composer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        feed: root.feed
    }
}
