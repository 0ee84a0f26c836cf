import QtQuick
import Murvo

// The blocked page: a username to block on top, then the blocked users, each to unblock.
Item {
    id: page

    required property FriendsScreenState screenState

    UsernameEntryRow {
        id: blockRow
        anchors { top: parent.top; left: parent.left; right: parent.right; leftMargin: 16; rightMargin: 16; topMargin: 8 }
        fieldName: "blockField"
        buttonName: "blockButton"
        label: "Blocca username"
        buttonText: "Blocca"
        onSubmitted: username => page.screenState.block(username)
    }

    Item {
        anchors { top: blockRow.bottom; topMargin: 8; left: parent.left; right: parent.right; bottom: parent.bottom }

        PlainText {
            objectName: "noBlockedText"
            anchors.centerIn: parent
            visible: page.screenState.blocked.count === 0
            text: "Nessun blocco."
            font: Typography.bodyLarge
            color: Theme.onSurfaceVariant
        }

        ListView {
            objectName: "blockedList"
            anchors.fill: parent
            clip: true
            visible: page.screenState.blocked.count > 0
            model: page.screenState.blocked
            delegate: ListTile {
                id: blockedTile
                required property int index
                required title

                objectName: "blockedRow" + index
                interactive: false
                TextButton {
                    objectName: "unblockButton"
                    text: "Sblocca"
                    onClicked: page.screenState.unblock(blockedTile.index)
                }
            }
        }
    }
}
