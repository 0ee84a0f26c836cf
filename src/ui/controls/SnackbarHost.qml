import QtQuick
import Murvo

// The window's one snackbar: shows whatever a state posts to Notices, one message at a time,
// the newest replacing the one before, at the bottom centre above everything else. It keeps
// clear of what the current screen holds at its bottom edge (a navigation bar, a composer):
// the window passes the screen's `snackbarInset` as `inset`, and the host keeps its own gap
// above that.
Snackbar {
    id: host
    objectName: "snackbarHost"
    z: 100
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: inset + 16
    maximumWidth: Math.min(560, parent.width - 32)
    width: implicitWidth

    property real inset: 0

    // A floating button elsewhere steps aside by this much while a message shows.
    readonly property real takenHeight: shown ? height : 0
    onTakenHeightChanged: Notices.setShownHeight(takenHeight)
    Component.onDestruction: Notices.setShownHeight(0)

    Connections {
        target: Notices
        function onShown(text) { host.show(text) }
    }
}
