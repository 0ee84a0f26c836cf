import QtQuick
import Murvo

// Pull-to-refresh for a list: dragging the list down past its top by `threshold` and letting
// go emits refresh(). Place it over the list (same parent, same geometry) and point `target`
// at it. While the refresh the pull started runs (`refreshing`, the owner's loading flag), a
// spinner stays in view.
Item {
    id: root

    property Flickable target
    property bool refreshing: false
    property real threshold: 64

    signal refresh()

    // How far the list is pulled past its top right now.
    readonly property real pull: target ? Math.max(0, -target.verticalOvershoot) : 0
    // The spinner stays from the release until the refresh it started has ended.
    property bool holding: false

    Connections {
        target: root.target
        function onDraggingChanged() {
            if (root.target.dragging || root.pull < root.threshold)
                return
            root.holding = true
            root.refresh()
            // A refresh that ended at once (or never started) leaves nothing to wait for.
            if (!root.refreshing)
                root.holding = false
        }
    }

    onRefreshingChanged: {
        if (!refreshing)
            holding = false
    }

    Rectangle {
        id: bubble
        objectName: "pullIndicator"
        readonly property real progress: Math.min(1, root.pull / root.threshold)

        anchors.horizontalCenter: parent.horizontalCenter
        width: 40
        height: 40
        radius: 20
        color: Theme.surfaceContainerHigh
        visible: root.holding || root.pull > 0
        y: root.holding ? 16 : Math.min(root.pull, root.threshold * 1.25) - height
        opacity: root.holding ? 1 : progress

        Icon {
            anchors.centerIn: parent
            visible: !root.holding
            name: "refresh"
            size: 24
            color: Theme.primary
            rotation: bubble.progress * 270
        }

        ProgressCircle {
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: root.holding
            running: root.holding
        }
    }
}
