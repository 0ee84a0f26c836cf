import QtQuick
import Murvo

// A round, borderless button showing one icon, as used in app bars and list rows. A screen
// reader reads it as a button named by its tooltip; a button that shows no tooltip still sets
// Accessible.name itself, since an icon alone says nothing to a reader.
ButtonBase {
    id: control

    property string iconName
    property color iconColor: Theme.onSurfaceVariant
    // What the icon means, shown on hover and read out by assistive tools.
    property string toolTip

    implicitWidth: 40
    implicitHeight: 40
    padding: 8
    Accessible.name: toolTip

    contentItem: Icon {
        name: control.iconName
        color: control.enabled ? control.iconColor : Theme.onSurface
        opacity: control.enabled ? 1 : 0.38
    }

    background: Item {
        implicitWidth: 40
        implicitHeight: 40

        // State layer: a tint of the icon colour that tells hover and press apart.
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: control.iconColor
            opacity: !control.enabled ? 0
                     : control.pressed ? 0.10
                     : (control.hovered || control.visualFocus) ? 0.08 : 0
            Behavior on opacity { NumberAnimation { duration: 100 } }
        }

        FocusRing {
            controlRadius: parent.width / 2
            visible: control.visualFocus
        }
    }

    PlainToolTip {
        owner: control
        text: control.toolTip
    }
}
