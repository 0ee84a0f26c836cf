import QtQuick
import Murvo

// "Amici": friends (all and online), requests received and sent, blocked users. Every change
// goes to the service at once, without asking, and the lists reload after it.
Rectangle {
    id: root
    color: Theme.surface

    FriendsScreenState {
        id: friendsState
        onChatOpened: (threadId, title) => Navigation.push(Navigation.chatScreen, { threadId: threadId, title: title })
    }

    AppBar {
        id: bar
        width: parent.width
        title: "Amici"
        IconButton {
            objectName: "refreshButton"
            iconName: "refresh"
            toolTip: "Aggiorna"
            onClicked: friendsState.load()
        }
    }

    RefreshShortcut {
        onActivated: friendsState.load()
    }

    PrimaryTabs {
        id: tabs
        objectName: "friendTabs"
        anchors.top: bar.bottom
        width: parent.width
        model: ["Tutti", "Online", "Richieste (" + friendsState.incoming.count + ")", "Bloccati"]
        currentIndex: friendsState.tab
        onActivated: index => friendsState.tab = index
    }

    UsernameEntryRow {
        id: addRow
        anchors { top: tabs.bottom; left: parent.left; right: parent.right; margins: 16 }
        fieldName: "addField"
        buttonName: "addButton"
        label: "Username esatto"
        placeholderText: "mario_rossi"
        buttonText: "Aggiungi"
        onSubmitted: username => friendsState.sendRequest(username)
    }

    ErrorView {
        id: errorLine
        objectName: "errorView"
        anchors { top: addRow.bottom; left: parent.left; right: parent.right; margins: 16 }
        visible: friendsState.errorText !== ""
        text: friendsState.errorText
    }

    Item {
        id: pages
        anchors {
            top: errorLine.visible ? errorLine.bottom : addRow.bottom
            topMargin: 8
            left: parent.left
            right: parent.right
            bottom: parent.bottom
        }

        readonly property bool waiting: friendsState.loading && friendsState.friends.count === 0 && friendsState.incoming.count === 0

        ProgressCircle {
            objectName: "loadingIndicator"
            anchors.centerIn: parent
            visible: pages.waiting
            running: visible
        }

        FriendListPage {
            objectName: "allPage"
            anchors.fill: parent
            visible: !pages.waiting && friendsState.tab === 0
            screenState: friendsState
            rows: friendsState.friends
        }
        FriendListPage {
            objectName: "onlinePage"
            anchors.fill: parent
            visible: !pages.waiting && friendsState.tab === 1
            screenState: friendsState
            rows: friendsState.onlineFriends
        }
        RequestsPage {
            objectName: "requestsPage"
            anchors.fill: parent
            visible: !pages.waiting && friendsState.tab === 2
            screenState: friendsState
        }
        BlockedPage {
            objectName: "blockedPage"
            anchors.fill: parent
            visible: !pages.waiting && friendsState.tab === 3
            screenState: friendsState
        }
    }
}
