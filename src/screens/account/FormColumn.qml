import QtQuick

// The sign-in and registration forms: a centred column at most 420 wide, 20 from the edges,
// scrolling when the window is too short for it.
Flickable {
    id: root
    default property alias content: column.data
    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight + 40)
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Column {
        id: column
        width: Math.min(420, root.width - 40)
        x: (root.width - width) / 2
        y: Math.max(20, (root.height - implicitHeight) / 2)
    }
}
