import QtQuick
import Murvo

// A page of friends (all of them, or those online): a row each, online or offline, with the
// buttons that open a direct message and remove the friend; a line when nobody is there.
Item {
    id: page

    required property FriendsScreenState screenState
    required property var rows

    PlainText {
        objectName: "noFriendsText"
        anchors.centerIn: parent
        visible: page.rows.count === 0
        text: "Nessuno qui per ora."
        font: Typography.bodyLarge
        color: Theme.onSurfaceVariant
    }

    ListView {
        objectName: "friendList"
        anchors.fill: parent
        visible: page.rows.count > 0
        model: page.rows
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
                online: tile.online
            }
            IconButton {
                objectName: "messageButton"
                iconName: "chat"
                toolTip: "Messaggio"
                onClicked: page.screenState.openDm(page.rows, tile.index)
            }
            IconButton {
                objectName: "removeButton"
                iconName: "person_remove"
                toolTip: "Rimuovi"
                onClicked: page.screenState.removeFriend(page.rows, tile.index)
            }
        }
    }
}
