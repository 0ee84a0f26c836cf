import QtQuick
import Murvo

// The floating action button: the screen's main action as a 56 px rounded square with one
// icon, floating over the content at the bottom end. Read out by its tooltip, like an icon
// button.
ButtonBase {
    id: control

    property string iconName
    property string toolTip

    implicitWidth: 56
    implicitHeight: 56
    Accessible.name: toolTip

    contentItem: Icon {
        name: control.iconName
        color: Theme.onPrimaryContainer
    }

    background: Item {
        // A soft offset shape stands in for the elevation shadow, which the software renderer
        // cannot blur.
        Rectangle {
            x: 0
            y: 2
            width: parent.width
            height: parent.height
            radius: 16
            color: Qt.rgba(0, 0, 0, 0.35)
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Theme.primaryContainer

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: Theme.onPrimaryContainer
                opacity: control.pressed ? 0.10 : (control.hovered || control.visualFocus) ? 0.08 : 0
                Behavior on opacity { NumberAnimation { duration: 100 } }
            }

            FocusRing {
                controlRadius: parent.radius
                visible: control.visualFocus
            }
        }
    }

    PlainToolTip {
        owner: control
        text: control.toolTip
    }
}
