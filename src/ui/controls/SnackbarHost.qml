import QtQuick
import Murvo

// The window's one snackbar: shows whatever a state posts to Notices, at the bottom centre,
// above everything else.
Snackbar {
    objectName: "snackbar"
    z: 100
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: bottomOffset
    width: Math.min(implicitWidth, parent.width - 32)

    // Raised above a bottom navigation bar or a composer when the screen has one.
    property real bottomOffset: 16

    Connections {
        target: Notices
        function onShown(text) { show(text) }
    }
}
