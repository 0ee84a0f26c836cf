import QtQuick
import Murvo

// The bar across the top of the server workspace: a chip per server, the selected one marked,
// and the button that creates a server.
Rectangle {
    id: bar

    required property ServerDesktopState desktop
    signal createRequested()

    height: 56
    color: Desk.panel

    PlainText {
        objectName: "noServers"
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        visible: bar.desktop.servers.count === 0
        text: "Nessun server"
        font: Typography.bodyMedium
        color: Desk.muted
    }

    ListView {
        id: chips
        objectName: "serverChips"
        anchors { left: parent.left; leftMargin: 12; right: createButton.left; rightMargin: 8; top: parent.top; bottom: parent.bottom }
        visible: bar.desktop.servers.count > 0
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: bar.desktop.servers
        delegate: Item {
            id: slot
            required property var serverId
            required property string name
            width: chip.width
            height: ListView.view.height

            ChoiceChip {
                id: chip
                objectName: "serverChip"
                anchors.verticalCenter: parent.verticalCenter
                text: slot.name
                checked: bar.desktop.hasSelectedServer && slot.serverId === bar.desktop.selectedServer
                // On the dark panel: the selection is the desktop's own grey.
                selectedColor: Desk.selected
                selectedLabelColor: Theme.onSurface
                checkColor: Theme.primary
                labelColor: Theme.onSurface
                borderColor: Desk.selected
                onClicked: bar.desktop.selectServer(slot.serverId)
            }
        }
    }

    // The bar and the columns below share the panel colour: a thin line tells them apart.
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Desk.divider
    }

    IconButton {
        id: createButton
        objectName: "createServerButton"
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        iconName: "add"
        iconColor: Theme.onSurface
        toolTip: "Crea server"
        onClicked: bar.createRequested()
    }
}
