import QtQuick
import Murvo

// The outline drawn just outside a control that has keyboard focus. It fills its parent plus a
// 2 px gap; the owner passes its own corner radius and the ring follows the same shape.
Rectangle {
    property real controlRadius: 0

    anchors.fill: parent
    anchors.margins: -(2 + border.width)
    radius: controlRadius > 0 ? controlRadius + 2 + border.width : 0
    color: "transparent"
    border.width: 3
    border.color: Theme.secondary
}
