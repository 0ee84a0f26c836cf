import QtQuick
import Murvo

// The thin bar at the top of the window while the service cannot be reached, as the unread
// watcher's reads find it (ConnectionState): it pushes the screens down rather than covering
// them, and a screen reader announces it as it shows.
Rectangle {
    id: root
    objectName: "connectionBar"

    readonly property bool shown: ConnectionState.lost

    implicitHeight: Math.max(32, message.implicitHeight + 12)
    height: shown ? implicitHeight : 0
    visible: shown
    color: Theme.errorContainer

    Accessible.role: Accessible.AlertMessage
    Accessible.name: message.text
    Accessible.ignored: !shown

    Row {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 32)
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "cloud_off"
            size: 18
            color: Theme.onErrorContainer
        }
        PlainText {
            id: message
            objectName: "connectionBarText"
            Accessible.ignored: true
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width - 32 - 26)
            elide: Text.ElideRight
            text: "Connessione persa. Nuovo tentativo in corso\u2026"
            font: Typography.bodyMedium
            color: Theme.onErrorContainer
        }
    }
}
