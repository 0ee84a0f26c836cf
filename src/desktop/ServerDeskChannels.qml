import QtQuick
import QtQuick.Templates as T
import Murvo

// The selected server's channels, the uncategorised first and then each category under its
// heading; a progress circle until the server's detail has arrived.
Rectangle {
    id: column

    required property ServerDesktopState desktop
    readonly property alias list: channelList

    width: 240
    color: Desk.panel

    ProgressCircle {
        objectName: "channelsProgress"
        anchors.centerIn: parent
        visible: !column.desktop.hasDetail
        running: visible
    }

    ListView {
        id: channelList
        objectName: "channelList"
        anchors { fill: parent; topMargin: 8; bottomMargin: 8 }
        visible: column.desktop.hasDetail
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: column.desktop.channels
        delegate: Item {
            id: row
            required property string kind
            required property var channelId
            required property string name

            width: ListView.view.width
            height: kind === "heading" ? 36 : kind === "channel" ? 40 : 0

            PlainText {
                objectName: "channelHeading"
                visible: row.kind === "heading"
                anchors { left: parent.left; leftMargin: 16; right: parent.right; rightMargin: 8; bottom: parent.bottom; bottomMargin: 6 }
                text: row.name.toUpperCase()
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Typography.make(11, Font.Bold)
                color: Desk.muted
            }

            T.ItemDelegate {
                id: tile
                objectName: "channelRow"
                readonly property bool selected: column.desktop.hasSelectedChannel && row.channelId === column.desktop.selectedChannel
                visible: row.kind === "channel"
                anchors { fill: parent; leftMargin: 8; rightMargin: 8; topMargin: 1; bottomMargin: 1 }
                leftPadding: 8
                rightPadding: 8
                hoverEnabled: true
                // Headings are rows of the list too, but only channels take the keyboard.
                focusPolicy: visible ? Qt.StrongFocus : Qt.NoFocus
                onClicked: column.desktop.selectChannel(row.channelId)

                Accessible.role: Accessible.ListItem
                Accessible.name: "#" + row.name
                Accessible.selectable: true
                Accessible.selected: selected

                background: DeskRowBackground {
                    row: tile
                    selected: tile.selected
                    radius: 6
                    // Rows stand close together: a ring with tighter corners.
                    ringRadius: 1
                }
                contentItem: Item {
                    PlainText {
                        id: hash
                        Accessible.ignored: true
                        anchors.verticalCenter: parent.verticalCenter
                        text: "#"
                        font: Typography.make(18, Font.Bold)
                        color: Desk.muted
                    }
                    PlainText {
                        objectName: "channelName"
                        Accessible.ignored: true
                        anchors { left: hash.right; leftMargin: 8; right: parent.right; verticalCenter: parent.verticalCenter }
                        text: row.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: Typography.make(14, Font.Normal)
                        color: tile.selected ? Theme.onSurface : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.8)
                    }
                }
            }
        }
    }
}
