import QtQuick
import QtQuick.Templates as T
import Murvo

// One tab of PrimaryTabs: a label, and under it, when selected, an indicator as wide as the
// label with rounded top corners. Read out as a tab named by its label and marked selected;
// Enter, Return or Space chooses it.
// (A tab button template: Qt 6.4 reads a control's role from its type, never from QML. It
// checks nothing by itself; `selected` is the owner's.)
T.TabButton {
    id: control

    property bool selected: false

    implicitWidth: label.implicitWidth + 32
    implicitHeight: 48
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    checkable: false
    checked: selected
    // A reader offers "press" on buttons only; a tab says so itself, and is chosen as by a click.
    Accessible.onPressAction: if (enabled) clicked()
    Accessible.name: text

    Keys.forwardTo: [enterKeyPress]
    EnterKeyPress {
        id: enterKeyPress
        button: control
    }

    contentItem: Item {
        PlainText {
            id: label
            objectName: "tabLabel"
            Accessible.ignored: true
            anchors.centerIn: parent
            text: control.text
            font: Typography.titleSmall
            color: control.selected ? Theme.primary : Theme.onSurfaceVariant
        }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            color: control.selected ? Theme.primary : Theme.onSurface
            opacity: control.pressed ? 0.10 : (control.hovered || control.visualFocus) ? 0.08 : 0
            Behavior on opacity { NumberAnimation { duration: 100 } }
        }

        // Rounded on top only: the lower half of a rounded rectangle is cut off by the clip.
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            width: Math.max(24, label.implicitWidth)
            height: 3
            clip: true
            visible: control.selected
            Rectangle {
                width: parent.width
                height: 6
                radius: 3
                color: Theme.primary
            }
        }

        FocusRing {
            inside: true
            visible: control.visualFocus
        }
    }
}
