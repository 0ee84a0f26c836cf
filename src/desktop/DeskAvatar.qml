import QtQuick
import Murvo

// The round letter avatar of the desktop views: a circle in the name's own colour with the
// name's first letter in white. No state: it is redrawn from its two fields.
Rectangle {
    id: root

    property string name
    property real size: 40

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    radius: size / 2
    color: Desk.avatarColor(name)

    PlainText {
        objectName: "avatarLetter"
        anchors.centerIn: parent
        text: Desk.avatarLetter(root.name)
        color: "white"
        font.weight: Font.Bold
        font.pixelSize: Math.max(1, Math.round(root.size * 0.45))
    }
}
