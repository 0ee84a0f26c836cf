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

    // Only the rows in sight (and a few around them) exist: a server may have thousands of
    // members.
    ListView {
        objectName: "memberList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: column.desktop.memberRows
        footer: Item { height: 8 }

        delegate: Item {
            id: row
            required property string kind
            required property string group
            required property string label
            required property string username
            readonly property bool heading: kind === "heading"
            width: ListView.view ? ListView.view.width : 0
            height: heading ? headingText.implicitHeight : member.height

            Heading {
                id: headingText
                objectName: row.heading ? row.group + "Heading" : ""
                visible: row.heading
                text: row.heading ? row.label : ""
            }
            Member {
                id: member
                visible: !row.heading
                username: row.username
                status: row.group === "online" ? "Online" : "Offline"
            }
        }
    }
}
