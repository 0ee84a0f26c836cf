import QtQuick
import Murvo

// The "Canali" page of a server: the button for a new channel, then the channels without a
// category, then each category's heading with its channels, or a dash when it has none.
Item {
    id: page

    // Rows: kind ("heading", "channel", "dash"), channelId, name, topic.
    required property var rows
    required property bool refreshing

    signal refresh()
    signal newChannel()
    signal openChannel(var channelId, string name)

    ListView {
        id: list
        objectName: "channelList"
        anchors.fill: parent
        model: page.rows
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds

        header: Item {
            width: ListView.view.width
            height: 64
            OutlinedButton {
                id: newChannelButton
                objectName: "newChannelButton"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                text: "Nuovo canale"
                leftPadding: 16
                contentItem: Row {
                    spacing: 8
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "add"
                        size: 18
                        color: newChannelButton.labelColor
                    }
                    PlainText {
                        // The button is read by its own name.
                        Accessible.ignored: true
                        anchors.verticalCenter: parent.verticalCenter
                        text: newChannelButton.text
                        font: newChannelButton.font
                        color: newChannelButton.labelColor
                    }
                }
                onClicked: page.newChannel()
            }
        }

        delegate: Item {
            id: row
            required property int index
            required property string kind
            required property var channelId
            required property string name
            required property string topic

            width: ListView.view.width
            height: kind === "heading" ? heading.height : kind === "dash" ? dash.height : tile.height

            PlainText {
                id: heading
                objectName: "channelHeading"
                visible: row.kind === "heading"
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                topPadding: 16
                bottomPadding: 8
                text: row.name.toUpperCase()
                font: Typography.labelLarge
                color: Theme.onSurfaceVariant
                elide: Text.ElideRight
            }

            PlainText {
                id: dash
                objectName: "emptyCategory"
                visible: row.kind === "dash"
                width: parent.width
                leftPadding: 16
                topPadding: 4
                bottomPadding: 8
                text: "—"
                font: Typography.bodyMedium
                color: Theme.outline
            }

            ListTile {
                id: tile
                objectName: "channelRow"
                visible: row.kind === "channel"
                width: parent.width
                title: row.name
                subtitle: row.topic
                // The tag icon stands for the "#" a channel is known by.
                Accessible.name: "#" + row.name + (row.topic.length > 0 ? ", " + row.topic : "")
                leading: Icon { name: "tag" }
                onClicked: page.openChannel(row.channelId, row.name)
            }
        }
    }

    PullToRefresh {
        objectName: "channelsPull"
        anchors.fill: list
        target: list
        refreshing: page.refreshing
        onRefresh: page.refresh()
    }
}
