import QtQuick
import Murvo

// The "Membri" page of a server: every member in the service's order, green when online; a
// tap opens the member's sheet.
Item {
    id: page

    // Rows: title, subtitle, online, avatarLetter.
    required property var rows
    required property bool refreshing

    signal refresh()
    signal memberTapped(int index)

    ListView {
        id: list
        objectName: "memberList"
        anchors.fill: parent
        model: page.rows
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds

        delegate: ListTile {
            id: tile
            required property int index
            required title
            required subtitle
            required property bool online
            required property string avatarLetter

            objectName: "memberRow" + index
            // Name, presence and roles, read with pauses rather than the dot drawn between.
            Accessible.name: title + ", " + subtitle.replace(" \u00B7 ", ", ")
            leading: LetterAvatar {
                objectName: "memberAvatar"
                letter: tile.avatarLetter
                online: tile.online
            }
            onClicked: page.memberTapped(index)
        }
    }

    PullToRefresh {
        objectName: "membersPull"
        anchors.fill: list
        target: list
        refreshing: page.refreshing
        onRefresh: page.refresh()
    }
}
