import QtQuick
import Murvo

// One text channel of a server, full window: the messages with "Carica precedenti" above them
// and the composer below. A channel is not left from here, so the app bar has no action.
//
// The screen is a focus scope: the stack gives the focus to the screen it shows, and the scope
// passes it on to the composer, where the screen put it.
FocusScope {
    id: root

    required property var channelId
    required property string name // without its "#"

    // The window's snackbar stands clear of the composer.
    readonly property real snackbarInset: body.composerHeight + 12

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    MessageFeed {
        id: channelFeed
        conversation: ChannelConversation { channelId: root.channelId; title: "#" + root.name }
        identityFromService: true
        reportsLoadErrors: true
    }

    // Opened (or shown again), the channel puts the keyboard in its composer.
    ScreenStack.onActivated: body.focusComposer()

    AppBar {
        id: bar
        width: parent.width
        title: "#" + root.name
        backVisible: root.ScreenStack.index > 0
        onBackClicked: root.ScreenStack.view.pop()
    }

    PhoneChatBody {
        id: body
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        feed: channelFeed
        hint: "Scrivi in #" + root.name + "\u2026"
    }
}
