import QtQuick
import Murvo

// The tray icon's tooltip where the desktop draws none of its own (an X11 tray): the text,
// plain, in a small window by the pointer, as the window's tooltips look.
Window {
    id: window

    property string text

    flags: Qt.ToolTip | Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus
    color: Theme.inverseSurface
    width: label.implicitWidth + 16
    height: Math.max(24, label.implicitHeight + 8)

    PlainText {
        id: label
        anchors.centerIn: parent
        text: window.text
        font: Typography.bodySmall
        color: Theme.inverseOnSurface
    }
}
