import QtQuick
import Murvo

// "Messaggi" in the narrow layout: the direct-message threads, a new direct message (the
// button at the bottom) and a new group (the app bar). A chat opened from here reloads the
// list once it is closed.
Rectangle {
    id: root
    color: Theme.surface

    // Set while a chat opened from here is on top; the list reloads when this screen shows
    // again. A screen destroyed meanwhile (the layout changed) reloads nothing.
    property bool chatOpen: false

    ThreadsScreenState {
        id: threadsState
        onChatOpened: (threadId, title) => {
            root.chatOpen = true
            Navigation.push(Navigation.chatScreen, { threadId: threadId, title: title })
        }
    }

    // Opens a thread as a tap on its row would (a click on its notification).
    function openThread(threadId, title) {
        threadsState.openThread(threadId, title)
    }

    onVisibleChanged: {
        if (visible && chatOpen) {
            chatOpen = false
            threadsState.load()
        }
    }

    // What the refresh button does.
    RefreshShortcut { onActivated: threadsState.load() }

    AppBar {
        id: bar
        width: parent.width
        title: "Messaggi"
        IconButton {
            objectName: "refreshButton"
            iconName: "refresh"
            toolTip: "Aggiorna"
            onClicked: threadsState.load()
        }
        IconButton {
            objectName: "newGroupButton"
            iconName: "group_add"
            toolTip: "Nuovo gruppo"
            onClicked: Dialogs.openFresh(groupDialog, root)
        }
    }

    Item {
        id: body
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        readonly property bool empty: threadsState.threads.count === 0

        ProgressCircle {
            objectName: "loadingIndicator"
            anchors.centerIn: parent
            visible: threadsState.loading && body.empty
            running: visible
        }

        ErrorView {
            objectName: "errorView"
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 16
            visible: !threadsState.loading && threadsState.errorText !== "" && body.empty
            text: threadsState.errorText
            font: Typography.bodyLarge
            horizontalAlignment: Text.AlignHCenter
            retryable: true
            onRetry: threadsState.load()
        }

        PlainText {
            objectName: "emptyText"
            anchors.centerIn: parent
            width: parent.width - 48
            visible: !threadsState.loading && threadsState.errorText === "" && body.empty
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Nessuna conversazione.\nApri un DM da un amico."
            font: Typography.bodyLarge
            color: Theme.onSurfaceVariant
        }

        ListView {
            id: list
            objectName: "threadList"
            anchors.fill: parent
            visible: !body.empty
            model: threadsState.threads
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.DragOverBounds
            // Room under the last row, so the floating button never hides it.
            footer: Item { width: 1; height: 88 }

            delegate: ListTile {
                required property int index
                required property string label
                required property string avatarLetter
                required property string preview
                required property int unread
                required property string unreadBadge
                required property string unreadName

                objectName: "threadRow" + index
                title: label
                subtitle: preview
                emphasized: unread > 0
                badge: unreadBadge
                badgeName: unreadName
                leading: LetterAvatar { letter: avatarLetter }
                onClicked: threadsState.openChat(index)
            }
        }

        PullToRefresh {
            objectName: "pullToRefresh"
            anchors.fill: list
            visible: list.visible
            target: list
            refreshing: threadsState.loading
            onRefresh: threadsState.load()
        }
    }

    Fab {
        id: fab
        objectName: "newMessageButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        // The window's snackbar takes the bottom edge while it shows; the button steps aside
        // upwards.
        anchors.bottomMargin: Notices.shownHeight > 0 ? Notices.shownHeight + 32 : 16
        iconName: "edit"
        toolTip: "Nuovo messaggio"
        onClicked: Dialogs.openFresh(dmDialog, root)
    }

    Component {
        id: dmDialog
        NewDmDialog {
            fieldName: "dmUsernameField"
            placeholderText: "mario_rossi"
            inputMethodHints: Qt.ImhNoAutoUppercase
            onUsernameChosen: username => threadsState.newDm(username)
        }
    }

    Component {
        id: groupDialog
        AppDialog {
            objectName: "newGroupDialog"
            title: "Nuovo gruppo"
            confirmText: "Crea"
            contentItem: Column {
                spacing: 16
                FloatingTextField {
                    id: nameField
                    objectName: "groupNameField"
                    width: parent.width
                    label: "Nome gruppo"
                    gapColor: Theme.surfaceContainerHigh
                    focus: true
                }
                FloatingTextField {
                    id: membersField
                    objectName: "groupMembersField"
                    width: parent.width
                    label: "Amici (virgola, min 2)"
                    placeholderText: "mario, lucia"
                    gapColor: Theme.surfaceContainerHigh
                    inputMethodHints: Qt.ImhNoAutoUppercase
                }
            }
            onAccepted: threadsState.newGroup(nameField.text, membersField.text)
        }
    }
}
