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

    Row {
        id: addRow
        anchors { top: tabs.bottom; left: parent.left; right: parent.right; margins: 16 }
        spacing: 8
        FloatingTextField {
            id: addField
            objectName: "addField"
            width: parent.width - addButton.width - parent.spacing
            label: "Username esatto"
            placeholderText: "mario_rossi"
            inputMethodHints: Qt.ImhNoAutoUppercase
            // Enter sends and keeps the text, so a mistyped name can be corrected.
            onAccepted: friendsState.sendRequest(text)
        }
        FilledButton {
            id: addButton
            objectName: "addButton"
            anchors.verticalCenter: addField.verticalCenter
            text: "Aggiungi"
            onClicked: {
                const typed = addField.text
                addField.text = ""
                friendsState.sendRequest(typed)
            }
        }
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

        Loader {
            objectName: "allPage"
            anchors.fill: parent
            visible: !pages.waiting && friendsState.tab === 0
            sourceComponent: friendList
            property var list: friendsState.friends
        }
        Loader {
            objectName: "onlinePage"
            anchors.fill: parent
            visible: !pages.waiting && friendsState.tab === 1
            sourceComponent: friendList
            property var list: friendsState.onlineFriends
        }
        Loader {
            objectName: "requestsPage"
            anchors.fill: parent
            visible: !pages.waiting && friendsState.tab === 2
            sourceComponent: requestsView
        }
        Loader {
            objectName: "blockedPage"
            anchors.fill: parent
            visible: !pages.waiting && friendsState.tab === 3
            sourceComponent: blockedView
        }
    }

    // One page of friends; `list` comes from the Loader that shows it.
    Component {
        id: friendList
        Item {
            readonly property var rows: parent ? parent.list : null

            PlainText {
                objectName: "noFriendsText"
                anchors.centerIn: parent
                visible: rows !== null && rows.count === 0
                text: "Nessuno qui per ora."
                font: Typography.bodyLarge
                color: Theme.onSurfaceVariant
            }

            ListView {
                objectName: "friendList"
                anchors.fill: parent
                visible: rows !== null && rows.count > 0
                model: rows
                delegate: ListTile {
                    id: tile
                    required property int index
                    required title
                    required property string avatarLetter
                    required property bool online

                    objectName: "friendRow" + index
                    interactive: false
                    subtitle: online ? "Online" : "Offline"
                    leading: LetterAvatar {
                        objectName: "friendAvatar"
                        letter: tile.avatarLetter
                        color: tile.online ? onlineGreen : Theme.primaryContainer
                        foreground: tile.online ? onlineGreenText : Theme.onPrimaryContainer
                    }
                    IconButton {
                        objectName: "messageButton"
                        iconName: "chat"
                        toolTip: "Messaggio"
                        onClicked: friendsState.openDm(rows, tile.index)
                    }
                    IconButton {
                        objectName: "removeButton"
                        iconName: "person_remove"
                        toolTip: "Rimuovi"
                        onClicked: friendsState.removeFriend(rows, tile.index)
                    }
                }
            }
        }
    }

    Component {
        id: requestsView
        Flickable {
            objectName: "requestsList"
            contentHeight: requestColumn.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: requestColumn
                width: parent.width

                ListSubheader { objectName: "receivedHeading"; width: parent.width; text: "Ricevute" }
                Repeater {
                    model: friendsState.incoming
                    ListTile {
                        id: received
                        required property int index
                        required title

                        objectName: "incomingRow" + index
                        width: requestColumn.width
                        interactive: false
                        IconButton {
                            objectName: "acceptButton"
                            iconName: "check"
                            toolTip: "Accetta"
                            onClicked: friendsState.accept(received.index)
                        }
                        IconButton {
                            objectName: "declineButton"
                            iconName: "close"
                            toolTip: "Rifiuta"
                            onClicked: friendsState.decline(received.index)
                        }
                    }
                }
                ListSubheader { objectName: "sentHeading"; width: parent.width; text: "Inviate" }
                Repeater {
                    model: friendsState.outgoing
                    ListTile {
                        id: sent
                        required property int index
                        required title

                        objectName: "outgoingRow" + index
                        width: requestColumn.width
                        interactive: false
                        TextButton {
                            objectName: "cancelButton"
                            text: "Annulla"
                            onClicked: friendsState.cancel(sent.index)
                        }
                    }
                }
            }
        }
    }

    Component {
        id: blockedView
        Item {
            Row {
                id: blockRow
                anchors { top: parent.top; left: parent.left; right: parent.right; leftMargin: 16; rightMargin: 16; topMargin: 8 }
                spacing: 8
                FloatingTextField {
                    id: blockField
                    objectName: "blockField"
                    width: parent.width - blockButton.width - parent.spacing
                    label: "Blocca username"
                    inputMethodHints: Qt.ImhNoAutoUppercase
                    onAccepted: friendsState.block(text)
                }
                FilledButton {
                    id: blockButton
                    objectName: "blockButton"
                    anchors.verticalCenter: blockField.verticalCenter
                    text: "Blocca"
                    onClicked: {
                        const typed = blockField.text
                        blockField.text = ""
                        friendsState.block(typed)
                    }
                }
            }

            Item {
                anchors { top: blockRow.bottom; topMargin: 8; left: parent.left; right: parent.right; bottom: parent.bottom }

                PlainText {
                    objectName: "noBlockedText"
                    anchors.centerIn: parent
                    visible: friendsState.blocked.count === 0
                    text: "Nessun blocco."
                    font: Typography.bodyLarge
                    color: Theme.onSurfaceVariant
                }

                ListView {
                    objectName: "blockedList"
                    anchors.fill: parent
                    clip: true
                    visible: friendsState.blocked.count > 0
                    model: friendsState.blocked
                    delegate: ListTile {
                        id: blockedTile
                        required property int index
                        required title

                        objectName: "blockedRow" + index
                        interactive: false
                        TextButton {
                            objectName: "unblockButton"
                            text: "Sblocca"
                            onClicked: friendsState.unblock(blockedTile.index)
                        }
                    }
                }
            }
        }
    }
}
