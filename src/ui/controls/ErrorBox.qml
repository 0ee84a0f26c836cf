import QtQuick
import Murvo

// A tinted box that tells the user what went wrong, spanning the width of its column. A screen
// reader is told at once, as with any alert, whenever a message appears in it.
Rectangle {
    id: root

    property alias text: message.text

    width: parent ? parent.width : implicitWidth
    implicitWidth: message.implicitWidth + 24
    implicitHeight: message.implicitHeight + 24
    radius: 8
    color: Qt.rgba(0.957, 0.263, 0.212, 0.12)

    Accessible.role: Accessible.AlertMessage
    Accessible.name: message.text

    PlainText {
        id: message
        Accessible.ignored: true
        x: 12
        y: 12
        width: root.width - 24
        wrapMode: Text.Wrap
        font: Typography.bodyMedium
        color: Theme.onSurface
    }
}
