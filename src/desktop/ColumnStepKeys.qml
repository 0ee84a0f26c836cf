import QtQuick
import Murvo

// Alt+Up / Alt+Down in a desktop workspace: the previous / next row of its column (a
// conversation, a channel) opens, as a click on it does, and stays in sight. `selectAdjacent`
// is the state's stepping (the row opened, or -1 at either end); the keys work while the
// workspace is shown.
Item {
    id: root

    required property ListView list
    required property var selectAdjacent

    function step(direction) {
        const row = root.selectAdjacent(direction)
        if (row >= 0)
            root.list.positionViewAtIndex(row, ListView.Contain)
    }

    Shortcut {
        sequence: "Alt+Up"
        enabled: root.visible
        onActivated: root.step(-1)
    }
    Shortcut {
        sequence: "Alt+Down"
        enabled: root.visible
        onActivated: root.step(1)
    }
}
