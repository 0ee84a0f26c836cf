import QtQuick
import Murvo

// One glyph of the bundled icon font, picked by its ligature name ("arrow_back", "send", ...).
Item {
    id: root

    property string name
    property real size: 24
    property color color: Theme.onSurfaceVariant

    implicitWidth: size
    implicitHeight: size

    PlainText {
        anchors.centerIn: parent
        text: root.name
        color: root.color
        font.family: "Material Icons"
        font.pixelSize: root.size
        // The glyphs are drawn on a square em box, so there is nothing to align but the centre.
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
