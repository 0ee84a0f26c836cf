import QtQuick
import QtQuick.Templates as T
import Murvo

// One choice of a row of chips, of which one at most is selected: a 32 px box with 8 px corners,
// outlined while unselected, filled and led by a check mark while selected. The owner decides
// what is selected (bind `checked`); a tap only emits clicked(), so a tap on the selected chip
// still reaches the owner. The colours suit the app's surfaces; a chip on another background
// sets its own. A screen reader hears a radio button, checked when selected: the chip is a
// radio button template (Qt 6.4 reads a control's role from its type, never from QML), which
// neither checks itself on a tap nor unchecks its neighbours.
T.RadioButton {
    id: control

    property color selectedColor: Theme.secondaryContainer
    property color selectedLabelColor: Theme.onSecondaryContainer
    property color labelColor: Theme.onSurfaceVariant
    property color borderColor: Theme.outlineVariant
    property color checkColor: selectedLabelColor
    // A long label is cut here rather than pushing the other chips out of sight.
    property real maximumLabelWidth: 200

    checkable: false
    autoExclusive: false
    implicitWidth: leftPadding + implicitContentWidth + rightPadding
    implicitHeight: 32
    leftPadding: checked ? 8 : 16
    rightPadding: 16
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font: Typography.labelLarge

    Accessible.name: text
    // A reader's "toggle" would flip `checked` behind the owner's back: it taps the chip instead.
    Accessible.onToggleAction: if (enabled) clicked()

    Keys.forwardTo: [enterKeyPress]
    EnterKeyPress {
        id: enterKeyPress
        button: control
    }

    contentItem: Row {
        spacing: 8
        Icon {
            objectName: "chipCheck"
            anchors.verticalCenter: parent.verticalCenter
            visible: control.checked
            name: "check"
            size: 18
            color: control.checkColor
        }
        PlainText {
            objectName: "chipLabel"
            Accessible.ignored: true
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, control.maximumLabelWidth)
            text: control.text
            font: control.font
            color: control.checked ? control.selectedLabelColor : control.labelColor
            elide: Text.ElideRight
            maximumLineCount: 1
            wrapMode: Text.NoWrap
        }
    }

    background: Rectangle {
        implicitHeight: 32
        radius: 8
        color: control.checked ? control.selectedColor : "transparent"
        border.width: control.checked ? 0 : 1
        border.color: control.borderColor

        // State layer: the label's colour laid thinly over the chip.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.checked ? control.selectedLabelColor : control.labelColor
            opacity: control.pressed ? 0.10 : (control.hovered || control.visualFocus) ? 0.08 : 0
            Behavior on opacity { NumberAnimation { duration: 100 } }
        }

        FocusRing {
            controlRadius: parent.radius
            visible: control.visualFocus
        }
    }
}
