import QtQuick
import QtQuick.Templates as T
import Murvo

// One row of a MenuPopup: its label, with the hover, press and keyboard highlight of a Material
// 3 menu item; a disabled entry is greyed and cannot be picked. A screen reader hears a menu
// item named by its label.
T.MenuItem {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 48
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true
    font: Typography.labelLarge
    Accessible.name: text

    contentItem: PlainText {
        Accessible.ignored: true
        text: control.text
        font: control.font
        color: Theme.onSurface
        opacity: control.enabled ? 1 : 0.38
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        color: Theme.onSurface
        opacity: !control.enabled ? 0 : control.pressed ? 0.10 : (control.highlighted || control.hovered) ? 0.08 : 0
    }
}
