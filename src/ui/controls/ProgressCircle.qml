import QtQuick
import QtQuick.Shapes
import Murvo

// Indeterminate circular progress: an arc that keeps turning while it grows and shrinks.
// Everything hangs off one looping number animation, which only runs while the indicator is
// both running and visible, so a hidden spinner costs nothing.
Item {
    id: root

    property bool running: true

    // Read out as a busy indicator while it turns.
    Accessible.role: Accessible.ProgressBar
    Accessible.name: "Caricamento…"
    Accessible.ignored: !running

    implicitWidth: 48
    implicitHeight: 48

    // One period is four grow-and-shrink cycles. The arc advances a whole 3/4 turn per cycle
    // and the circle turns 3/4 of a turn on top, so after four cycles both land back on their
    // start and the loop has no visible seam.
    property real phase
    readonly property int cycleDuration: 1333
    readonly property real minSweep: 10
    readonly property real travel: 270

    NumberAnimation on phase {
        objectName: "spinAnimation"
        from: 0
        to: 4
        duration: 4 * root.cycleDuration
        loops: Animation.Infinite
        running: root.running && root.visible
    }

    function ease(t) {
        // Ease in and out, so that each end of the arc starts and stops gently.
        return t < 0.5 ? 4 * t * t * t : 1 - Math.pow(-2 * t + 2, 3) / 2
    }

    readonly property real cycleIndex: Math.floor(phase)
    readonly property real cycleProgress: phase - cycleIndex
    // During the first half of a cycle the head runs ahead, during the second the tail catches up.
    readonly property real head: travel * (cycleIndex + (cycleProgress < 0.5 ? ease(cycleProgress * 2) : 1))
    readonly property real tail: travel * (cycleIndex + (cycleProgress < 0.5 ? 0 : ease(cycleProgress * 2 - 1)))

    Shape {
        id: shape
        anchors.centerIn: parent
        // A stopped indicator shows nothing rather than a frozen sliver of arc.
        visible: root.running
        width: Math.min(root.width, root.height)
        height: width
        // The software renderer draws the path directly; elsewhere this avoids a stall while
        // the stroke is triangulated on every frame.
        asynchronous: true

        ShapePath {
            strokeColor: Theme.primary
            strokeWidth: 4
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: shape.width / 2
                centerY: shape.height / 2
                radiusX: (shape.width - 4) / 2 - 2
                radiusY: radiusX
                startAngle: -90 + root.tail + root.phase * root.travel
                sweepAngle: root.minSweep + root.head - root.tail
            }
        }
    }
}
