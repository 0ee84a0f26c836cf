import QtQuick
import Murvo

// One glyph of the bundled icon font, picked by its ligature name ("arrow_back", "send", ...).
// An icon is decoration for a screen reader, which would otherwise spell out the ligature name:
// the control around it carries the name. An icon that stands alone for something sets `label`
// and is read as a picture with that name.
Item {
    id: root

    property string name
    property real size: 24
    property color color: Theme.onSurfaceVariant
    property string label

    implicitWidth: size
    implicitHeight: size

    Accessible.role: Accessible.Graphic
    Accessible.name: label
    Accessible.ignored: label.length === 0

    PlainText {
        anchors.centerIn: parent
        text: root.name
        color: root.color
        font.family: "Material Icons"
        font.pixelSize: root.size
        // The glyphs are drawn on a square em box, so there is nothing to align but the centre.
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
}
