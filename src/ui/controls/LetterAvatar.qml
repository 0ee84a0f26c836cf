import QtQuick
import Murvo

// A round avatar holding one letter. The letter is worked out by the caller (each list has its
// own rule); this only draws it, on the scheme's container colours unless told otherwise.
Rectangle {
    id: root

    property string letter
    property real size: 40
    property color foreground: Theme.onPrimaryContainer

    // The green of an online user; dark text on it reads better than white.
    readonly property color onlineGreen: "#4CAF50"
    readonly property color onlineGreenText: "#0F2410"

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    radius: size / 2
    color: Theme.primaryContainer

    PlainText {
        objectName: "avatarLetter"
        anchors.centerIn: parent
        text: root.letter
        font.family: Typography.titleMedium.family
        font.pixelSize: Math.round(root.size * 0.4)
        font.weight: Font.Medium
        color: root.foreground
    }
}
