import QtQuick
import Murvo

// The Material 3 focus indicator: the outline drawn around a control that has the keyboard's
// focus, only when the keyboard put it there (the owner binds `visible` to its visualFocus, or
// the like for a text field); a click never shows it. It fills its parent plus a 2 px gap; the
// owner passes its own corner radius and the ring follows the same shape. A control that spans
// its whole row or strip (a list tile, a tab, a menu item) draws it `inside` instead, where its
// neighbours and the list's clip cannot cut it off.
Rectangle {
    property real controlRadius: 0
    property bool inside: false

    anchors.fill: parent
    anchors.margins: inside ? 2 : -(2 + border.width)
    radius: controlRadius > 0 ? (inside ? Math.max(0, controlRadius - 2) : controlRadius + 2 + border.width) : 0
    color: "transparent"
    border.width: 3
    border.color: Theme.secondary
    // Drawing only: a screen reader has nothing to read here.
    Accessible.ignored: true
}
