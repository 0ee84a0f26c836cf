import QtQuick
import QtQuick.Templates as T
import Murvo

// "Messaggi" in the desktop layout: the threads in a column on the left, the selected one's
// chat pane on the right. Selecting another thread replaces the pane (and all its state) by a
// new one; a reload that keeps the thread keeps the pane.
Rectangle {
    id: root
    color: Desk.chat

    DmDesktopState { id: dm }

    // The window's snackbar stands this much higher than its usual gap, clear of the pane's
    // composer.
    readonly property real snackbarInset: 72

    // Selects a thread as a click on its row would (a click on its notification).
    function openThread(threadId, title) {
        dm.open(threadId)
    }

    // Alt+Up / Alt+Down: the previous / next conversation of the column.
    ColumnStepKeys {
        list: threadList
        selectAdjacent: direction => dm.selectAdjacent(direction)
    }
    // What the refresh button does.
    RefreshShortcut { onActivated: dm.load() }

    // ---- the thread column -------------------------------------------------------------------
    Rectangle {
        id: column
        objectName: "threadColumn"
        width: 280
        height: parent.height
        color: Desk.panel

        Item {
            id: columnHeader
            width: parent.width
            height: 56

            PlainText {
                anchors { left: parent.left; leftMargin: 16; right: refreshButton.left; verticalCenter: parent.verticalCenter }
                text: "Messaggi diretti"
                elide: Text.ElideRight
                font: Typography.make(16, Font.Bold)
                color: Theme.onSurface
            }
            IconButton {
                id: refreshButton
                objectName: "refreshButton"
                anchors { right: newButton.left; verticalCenter: parent.verticalCenter }
                iconName: "refresh"
                iconColor: Desk.muted
                onClicked: dm.load()
                Binding { target: refreshButton.contentItem; property: "size"; value: 20 }
                // No tooltip on this one; a screen reader still needs its name.
                Accessible.name: "Aggiorna"
            }
            IconButton {
                id: newButton
                objectName: "newDmButton"
                anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                iconName: "edit"
                iconColor: Desk.muted
                onClicked: Dialogs.openFresh(newDmDialog, root)
                Binding { target: newButton.contentItem; property: "size"; value: 20 }
                toolTip: "Nuovo"
            }
        }

        ProgressCircle {
            objectName: "threadsProgress"
            anchors.centerIn: threadList
            visible: dm.loading && dm.threads.count === 0
            running: visible
        }

        ListView {
            id: threadList
            objectName: "threadList"
            anchors { top: columnHeader.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
            visible: !(dm.loading && dm.threads.count === 0)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: dm.threads
            delegate: T.ItemDelegate {
                id: tile
                objectName: "threadRow"
                required property var threadId
                required property string label
                required property string preview
                required property int unread
                required property string unreadBadge
                required property string unreadName
                readonly property bool selected: dm.hasSelection && threadId === dm.selectedId

                width: ListView.view.width
                height: 52
                leftPadding: 12
                rightPadding: 12
                hoverEnabled: true
                // Reached with Tab as well as Alt+Up / Alt+Down.
                focusPolicy: Qt.StrongFocus
                onClicked: dm.select(threadId)

                // Read as one item: the label, then the preview when there is one, then how
                // many are unread.
                Accessible.role: Accessible.ListItem
                Accessible.name: (preview.length > 0 ? label + ", " + preview : label)
                                 + (unreadName.length > 0 ? ", " + unreadName : "")
                Accessible.selectable: true
                Accessible.selected: selected

                background: DeskRowBackground {
                    row: tile
                    selected: tile.selected
                }
                contentItem: Item {
                    DeskAvatar {
                        id: avatar
                        anchors.verticalCenter: parent.verticalCenter
                        name: tile.label
                        size: 36
                    }
                    Column {
                        anchors {
                            left: avatar.right
                            leftMargin: 12
                            right: badge.visible ? badge.left : parent.right
                            rightMargin: badge.visible ? 8 : 0
                            verticalCenter: parent.verticalCenter
                        }
                        PlainText {
                            objectName: "threadLabel"
                            Accessible.ignored: true
                            width: parent.width
                            text: tile.label
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: Typography.make(14, tile.unread > 0 ? Font.Bold : Font.Normal)
                            color: Theme.onSurface
                        }
                        PlainText {
                            objectName: "threadPreview"
                            Accessible.ignored: true
                            width: parent.width
                            visible: tile.preview.length > 0
                            text: tile.preview
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            wrapMode: Text.NoWrap
                            font: Typography.make(12, Font.Normal)
                            color: Desk.muted
                        }
                    }
                    Badge {
                        id: badge
                        objectName: "threadBadge"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        text: tile.unreadBadge
                    }
                }
            }
        }
    }

    // ---- the pane ----------------------------------------------------------------------------
    Item {
        id: paneArea
        objectName: "paneArea"
        anchors { left: column.right; right: parent.right; top: parent.top; bottom: parent.bottom }

        PlainText {
            objectName: "noSelection"
            anchors.centerIn: parent
            visible: dm.pane.empty
            text: "Seleziona una conversazione"
            font: Typography.bodyLarge
            color: Desk.muted
        }

        // At most one pane, keyed on its identity: another thread removes the pane (its feed,
        // its poll timer, its draft) and builds a new one with its own first load; the same
        // thread keeps its pane through reloads, and only its title follows the list.
        Repeater {
            model: dm.pane
            // A conversation opened (by a click, a key or a new message) takes the keyboard.
            onItemAdded: (index, item) => item.focusComposer()
            delegate: ChatPane {
                id: threadPane
                required property string identity
                required property double conversationId
                required title
                objectName: "chatPane"
                width: paneArea.width
                height: paneArea.height
                me: dm.me
                conversation: ThreadConversation { threadId: threadPane.conversationId }
            }
        }
    }

    Component {
        id: newDmDialog
        NewDmDialog {
            fieldName: "newDmUsername"
            onUsernameChosen: username => dm.newDm(username)
        }
    }
}
