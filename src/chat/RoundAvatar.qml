import QtQuick
import Murvo

// The one round letter avatar. By default it stands for a name: the name's letter on the
// name's own colour (Avatar). A caller that works the letter out by a rule of its own, or
// draws on other colours, sets them instead.
Rectangle {
    id: root

    property string name
    property string letter: Avatar.letter(name)
    property real size: 40
    property color foreground: "white"
    // The letter's size as a share of the diameter, and its weight.
    property real letterScale: 0.45
    property int letterWeight: Font.Bold
    property string letterFamily: Qt.application.font.family

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    radius: size / 2
    color: Avatar.color(name)

    PlainText {
        objectName: "avatarLetter"
        // Decoration: the name it stands for is read beside it.
        Accessible.ignored: true
        anchors.centerIn: parent
        text: root.letter
        color: root.foreground
        font.family: root.letterFamily
        font.weight: root.letterWeight
        font.pixelSize: Math.max(1, Math.round(root.size * root.letterScale))
    }
}
