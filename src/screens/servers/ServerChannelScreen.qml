import QtQuick
import QtQuick.Templates as T
import Murvo

// One text channel of a server, full window: the messages with "Carica precedenti" above them
// and the composer below. A channel is not left from here, so the app bar has no action.
Rectangle {
    id: root

    required property var channelId
    required property string name // without its "#"

    // The window's snackbar stands clear of the composer.
    readonly property real snackbarInset: composer.height + 12

    color: Theme.surface

    MessageFeed {
        id: channelFeed
        conversation: ChannelConversation { channelId: root.channelId }
        identityFromService: true
        reportsLoadErrors: true
    }

    AppBar {
        id: bar
        width: parent.width
        title: "#" + root.name
        backVisible: root.T.StackView.index > 0
        onBackClicked: root.T.StackView.view.pop()
    }

    Rectangle {
        id: errorBanner
        objectName: "errorBanner"
        anchors { top: bar.bottom; left: parent.left; right: parent.right }
        visible: channelFeed.error !== ""
        height: visible ? errorText.implicitHeight + 24 : 0
        color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.12)
        PlainText {
            id: errorText
            objectName: "errorText"
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
            text: channelFeed.error
            wrapMode: Text.Wrap
            font: Typography.bodyMedium
            color: Theme.onSurface
        }
    }

    TextButton {
        id: olderButton
        objectName: "loadOlderButton"
        anchors { top: errorBanner.bottom; horizontalCenter: parent.horizontalCenter }
        visible: channelFeed.messages.count > 0
        height: visible ? implicitHeight : 0
        text: "Carica precedenti"
        onClicked: channelFeed.loadOlder()
    }

    MessageList {
        anchors { top: olderButton.bottom; left: parent.left; right: parent.right; bottom: composer.top }
        feed: channelFeed
    }

    Composer {
        id: composer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        feed: channelFeed
        hint: "Scrivi in #" + root.name + "\u2026"
    }
}
