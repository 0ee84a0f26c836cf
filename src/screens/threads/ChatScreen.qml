import QtQuick
import Murvo

// One direct-message thread, full window: the messages with "Carica precedenti" above them,
// the composer below, and leaving the thread from the app bar.
//
// The screen is a focus scope: the stack gives the focus to the screen it shows, and the scope
// passes it on to the composer, where the screen put it.
FocusScope {
    id: root

    required property var threadId
    required property string title

    // The window's snackbar stands clear of the composer.
    readonly property real snackbarInset: body.composerHeight + 12

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    MessageFeed {
        id: threadFeed
        conversation: ThreadConversation { threadId: root.threadId }
        identityFromService: true
        reportsLoadErrors: true
    }

    ChatScreenState {
        id: chat
        threadId: root.threadId
        onLeft: root.ScreenStack.view.pop()
    }

    // Opened (or shown again), the chat puts the keyboard in its composer.
    ScreenStack.onActivated: body.focusComposer()

    AppBar {
        id: bar
        width: parent.width
        title: root.title
        backVisible: root.ScreenStack.index > 0
        onBackClicked: root.ScreenStack.view.pop()

        IconButton {
            objectName: "leaveButton"
            iconName: "exit_to_app"
            toolTip: "Abbandona"
            onClicked: leaveDialog.open()
        }
    }

    PhoneChatBody {
        id: body
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        feed: threadFeed
    }

    AppDialog {
        id: leaveDialog
        objectName: "leaveDialog"
        title: "Abbandonare la chat?"
        confirmText: "Abbandona"
        onAccepted: chat.leave()
    }
}
