import QtQuick
import Murvo

// The selected server's members, online ones first, each group under its heading and count.
Rectangle {
    id: column

    required property ServerDesktopState desktop

    width: 200
    color: Desk.panel

    component Heading: PlainText {
        width: parent.width
        leftPadding: 16
        rightPadding: 8
        topPadding: 16
        bottomPadding: 6
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Typography.make(11, Font.Bold)
        color: Desk.muted
    }

    component Member: Item {
        id: member
        required property string username
        property string status
        objectName: "memberRow"
        width: parent ? parent.width : 0
        height: 42

        // Read as one item: the name and which group it stands in.
        Accessible.role: Accessible.ListItem
        Accessible.name: "@" + username + ", " + status

        DeskAvatar {
            id: avatar
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            name: member.username
            size: 30
        }
        PlainText {
            objectName: "memberName"
            Accessible.ignored: true
            anchors { left: avatar.right; leftMargin: 10; right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: "@" + member.username
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Typography.make(13, Font.Normal)
            color: Theme.onSurface
        }
    }

    Flickable {
        objectName: "memberList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentHeight: groups.height + 8

        Column {
            id: groups
            width: parent.width

            Heading {
                objectName: "onlineHeading"
                text: ("Online \u2014 " + column.desktop.online.count).toUpperCase()
            }
            Repeater {
                model: column.desktop.online
                delegate: Member { status: "Online" }
            }
            Heading {
                objectName: "offlineHeading"
                text: ("Offline \u2014 " + column.desktop.offline.count).toUpperCase()
            }
            Repeater {
                model: column.desktop.offline
                delegate: Member { status: "Offline" }
            }
        }
    }
}
