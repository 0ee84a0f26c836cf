import QtQuick
import Murvo

// "Server" in the desktop layout: the bar of the user's servers on top; below it, for the
// selected server, its channels, the selected channel's chat pane and its members. Creating a
// server is the one action here; everything else about servers is on the phone screens.
Rectangle {
    id: root
    color: Desk.chat

    ServerDesktopState { id: desk }

    // The window's snackbar stands this much higher than its usual gap, clear of the pane's
    // composer.
    readonly property real snackbarInset: 72

    // Alt+Up / Alt+Down: the previous / next channel of the column.
    ColumnStepKeys {
        list: channels.list
        selectAdjacent: direction => desk.selectAdjacentChannel(direction)
    }

    ServerDeskBar {
        id: bar
        width: parent.width
        desktop: desk
        onCreateRequested: Dialogs.openFresh(createDialog, root)
    }

    Item {
        id: body
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        PlainText {
            objectName: "noServerSelected"
            anchors.centerIn: parent
            width: parent.width - 48
            visible: !desk.hasSelectedServer
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Crea o entra in un server dal portale o qui."
            font: Typography.bodyLarge
            color: Desk.muted
        }

        ServerDeskChannels {
            id: channels
            objectName: "channelColumn"
            visible: desk.hasSelectedServer
            height: parent.height
            desktop: desk
        }

        Item {
            id: chatArea
            objectName: "chatArea"
            visible: desk.hasSelectedServer
            anchors { left: channels.right; right: members.left; top: parent.top; bottom: parent.bottom }

            PlainText {
                objectName: "noChannel"
                anchors.centerIn: parent
                visible: desk.pane.empty
                text: "Seleziona un canale"
                font: Typography.bodyLarge
                color: Desk.muted
            }

            // At most one pane, keyed on its channel: another channel removes the pane (its feed,
            // its poll timer, its draft) and builds a new one with its own first load; a reload
            // that keeps the channel keeps its pane, whose title and topic follow the detail.
            Repeater {
                model: desk.pane
                // A channel opened (by a click, a key or a server's first load) takes the
                // keyboard.
                onItemAdded: (index, item) => item.focusComposer()
                delegate: ChatPane {
                    id: channelPane
                    required property string identity
                    required property double conversationId
                    required title
                    required topic
                    objectName: "chatPane"
                    width: chatArea.width
                    height: chatArea.height
                    me: desk.me
                    conversation: ChannelConversation { channelId: channelPane.conversationId; title: channelPane.title }
                }
            }
        }

        ServerDeskMembers {
            id: members
            objectName: "memberColumn"
            anchors.right: parent.right
            visible: desk.hasSelectedServer
            height: parent.height
            desktop: desk
        }
    }

    Component {
        id: createDialog
        AppDialog {
            objectName: "createServerDialog"
            title: "Crea server"
            confirmText: "Crea"
            contentItem: FloatingTextField {
                id: nameField
                objectName: "serverNameField"
                label: "Nome"
                gapColor: Theme.surfaceContainerHigh
                focus: true
            }
            onAccepted: desk.createServer(nameField.text.trim())
        }
    }
}
