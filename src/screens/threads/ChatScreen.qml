import QtQuick
import QtQuick.Templates as T
import Murvo

// One direct-message thread, full window: the messages with "Carica precedenti" above them,
// the composer below, and leaving the thread from the app bar.
Rectangle {
    id: root

    required property var threadId
    required property string title

    // The window's snackbar stands clear of the composer.
    readonly property real snackbarInset: composer.height + 12

    color: Theme.surface

    ChatScreenState {
        id: chat
        threadId: root.threadId
        onLeft: root.T.StackView.view.pop()
    }

    AppBar {
        id: bar
        width: parent.width
        title: root.title
        backVisible: root.T.StackView.index > 0
        onBackClicked: root.T.StackView.view.pop()

        IconButton {
            objectName: "leaveButton"
            iconName: "exit_to_app"
            toolTip: "Abbandona"
            onClicked: leaveDialog.open()
        }
    }

    Rectangle {
        id: errorBanner
        objectName: "errorBanner"
        anchors { top: bar.bottom; left: parent.left; right: parent.right }
        visible: chat.feed.error !== ""
        height: visible ? errorText.implicitHeight + 24 : 0
        color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.12)
        PlainText {
            id: errorText
            objectName: "errorText"
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
            text: chat.feed.error
            wrapMode: Text.Wrap
            font: Typography.bodyMedium
            color: Theme.onSurface
        }
    }

    TextButton {
        id: olderButton
        objectName: "loadOlderButton"
        anchors { top: errorBanner.bottom; horizontalCenter: parent.horizontalCenter }
        visible: chat.feed.messages.count > 0
        height: visible ? implicitHeight : 0
        text: "Carica precedenti"
        onClicked: chat.feed.loadOlder()
    }

    MessageList {
        anchors { top: olderButton.bottom; left: parent.left; right: parent.right; bottom: composer.top }
        feed: chat.feed
    }

    Composer {
        id: composer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        feed: chat.feed
    }

    AppDialog {
        id: leaveDialog
        objectName: "leaveDialog"
        title: "Abbandonare la chat?"
        confirmText: "Abbandona"
        onAccepted: chat.leave()
    }
}
