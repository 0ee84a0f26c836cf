import QtQuick
import QtQuick.Templates as T
import Murvo

// One entry of NavRail or NavBar: an icon on a pill that is filled when selected, and the
// label under it, and a count badge on the icon when `badge` has a text (its meaning for a
// screen reader in `badgeName`: "Messaggi, 3 non letti"). The owner places it and decides what a click means. A screen reader hears a
// tab of the section list, named by its label and marked selected; Enter, Return or Space
// chooses it.
// (A tab button template: Qt 6.4 reads a control's role from its type, never from QML. It
// checks nothing by itself; `selected` is the owner's.)
T.TabButton {
    id: control

    property string label
    property string iconName
    property string selectedIconName
    property bool selected: false
    property real indicatorWidth: 56
    // Distance from the top of the destination to the pill.
    property real indicatorTop: 0
    property string badge
    property string badgeName

    readonly property color contentColor: selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant

    implicitWidth: Math.max(indicatorWidth, labelText.implicitWidth)
    implicitHeight: indicatorTop + 32 + 4 + labelText.implicitHeight
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    checkable: false
    checked: selected
    // A reader offers "press" on buttons only; a tab says so itself, and is chosen as by a click.
    Accessible.onPressAction: if (enabled) clicked()
    Accessible.name: badgeName.length > 0 ? label + ", " + badgeName : label

    Keys.forwardTo: [enterKeyPress]
    EnterKeyPress {
        id: enterKeyPress
        button: control
    }

    Rectangle {
        id: indicator
        x: (control.width - width) / 2
        y: control.indicatorTop
        width: control.indicatorWidth
        height: 32
        radius: height / 2
        color: control.selected ? Theme.secondaryContainer : "transparent"

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.contentColor
            opacity: control.pressed ? 0.10
                     : (control.hovered || control.visualFocus) ? 0.08 : 0
            Behavior on opacity { NumberAnimation { duration: 100 } }
        }

        Icon {
            id: icon
            anchors.centerIn: parent
            name: control.selected && control.selectedIconName.length > 0 ? control.selectedIconName
                                                                            : control.iconName
            color: control.contentColor
        }

        // On the icon's top end, as Material 3 places a large badge.
        Badge {
            objectName: "destinationBadge"
            x: icon.x + icon.width - 8
            y: icon.y - 4
            text: control.badge
        }

        FocusRing {
            controlRadius: parent.radius
            visible: control.visualFocus
        }
    }

    PlainText {
        id: labelText
        Accessible.ignored: true
        anchors.horizontalCenter: parent.horizontalCenter
        y: indicator.y + indicator.height + 4
        width: Math.min(implicitWidth, control.width - 4)
        horizontalAlignment: Text.AlignHCenter
        text: control.label
        font: Typography.labelMedium
        color: control.selected ? Theme.onSurface : Theme.onSurfaceVariant
        elide: Text.ElideRight
    }
}
