import QtQuick
import Murvo

// The tray icon's menu where the desktop draws none of its own (an X11 tray): a window of its
// own at the pointer, with the entries as menu rows. The arrows move between them, Enter or
// Space picks one, Esc or a click anywhere else closes it (such a click reaches this window
// through its pointer grab, outside its items: the tray icon closes it then).
Window {
    id: window

    required property var entries // the entries' texts, in order
    signal picked(int index)

    flags: Qt.Popup | Qt.FramelessWindowHint
    color: Theme.surfaceContainer
    width: column.implicitWidth
    height: column.implicitHeight
    title: "Murvo"

    Column {
        id: column
        topPadding: 8
        bottomPadding: 8
        focus: true

        Repeater {
            id: rows
            model: window.entries
            MenuEntry {
                required property int index
                required property string modelData
                objectName: "trayMenuEntry"
                width: Math.max(200, implicitWidth)
                text: modelData
                focus: index === 0
                highlighted: activeFocus
                onClicked: window.picked(index)
                Keys.onReturnPressed: window.picked(index)
                Keys.onEnterPressed: window.picked(index)
                Keys.onUpPressed: rows.itemAt((index + rows.count - 1) % rows.count).forceActiveFocus()
                Keys.onDownPressed: rows.itemAt((index + 1) % rows.count).forceActiveFocus()
                Keys.onEscapePressed: window.close()
            }
        }
    }

    onActiveChanged: if (!active && visible) close()
}
