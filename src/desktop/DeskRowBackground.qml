import QtQuick
import QtQuick.Templates as T
import Murvo

// Behind a row of a desktop column (a conversation, a channel): the desktop's grey when the row
// is the selected one, otherwise a faint tint on hover and press, and the focus ring drawn
// inside the row, since the column clips what would stand outside it.
Rectangle {
    id: root

    required property T.AbstractButton row
    required property bool selected
    property real ringRadius: 4

    color: selected ? Desk.selected : "transparent"

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: Theme.onSurface
        opacity: root.selected ? 0 : root.row.pressed ? 0.08 : (root.row.hovered || root.row.visualFocus) ? 0.04 : 0
    }
    Item {
        anchors { fill: parent; margins: 5 }
        FocusRing { visible: root.row.visualFocus; controlRadius: root.ringRadius }
    }
}
