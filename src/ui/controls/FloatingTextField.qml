import QtQuick
import Murvo

// Outlined text field whose label sits inside while the field is empty and moves up onto the
// border once there is something to read or the user is typing. A screen reader reads it as an
// editable text named by its label, with the hint as its description; reached with Tab, it
// shows the focus ring around its border.
//
// The editor is an item inside the field (`input`): it draws its text only between the
// paddings, clipped, while the label and the ring reach beyond the field's edges.
FocusScope {
    id: control

    property string label
    // A hint, shown in the field once the label has moved up and nothing is typed.
    property string placeholderText
    // Masks the input (passwords); `text` keeps what was typed.
    property bool hidden: false
    // The colour the field stands on; the floating label cuts its gap into the border with it.
    property color gapColor: Theme.surface
    property alias text: input.text
    readonly property alias displayText: input.displayText
    property alias inputMethodHints: input.inputMethodHints
    readonly property alias input: input
    readonly property alias hovered: hover.hovered
    readonly property bool labelFloating: activeFocus || displayText.length > 0
    // Focus that the keyboard brought (Tab, Shift+Tab, a shortcut): the ring shows only then,
    // as on the buttons; a click or a screen handing the focus over shows the border alone.
    readonly property bool keyboardFocus: input.KeyboardFocus.active

    // Return or Enter in the field.
    signal accepted()

    implicitWidth: 280
    implicitHeight: 56

    HoverHandler {
        id: hover
        cursorShape: Qt.IBeamCursor
    }

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: "transparent"
        border.width: control.activeFocus ? 2 : 1
        border.color: !control.enabled ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)
                      : control.activeFocus ? Theme.primary
                      : control.hovered ? Theme.onSurface
                      : Theme.outline

        FocusRing {
            objectName: "fieldFocusRing"
            controlRadius: parent.radius
            visible: control.keyboardFocus
        }
    }

    // A press beside the text, in the padding, puts the caret where it would have gone.
    MouseArea {
        anchors.fill: parent
        onPressed: mouse => {
            input.forceActiveFocus(Qt.MouseFocusReason)
            input.cursorPosition = input.positionAt(mouse.x - input.x, mouse.y - input.y)
        }
    }

    TextInput {
        id: input
        objectName: control.objectName.length > 0 ? control.objectName + "Input" : "fieldInput"
        x: 16
        width: Math.max(0, control.width - 32)
        height: control.height
        clip: true
        focus: true
        activeFocusOnTab: true
        selectByMouse: true
        verticalAlignment: TextInput.AlignVCenter
        font: Typography.bodyLarge
        color: enabled ? Theme.onSurface : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.38)
        selectionColor: Theme.primary
        selectedTextColor: Theme.onPrimary
        echoMode: control.hidden ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        // A password field is not named to a reader (a name must not give the text away; Qt's
        // own fields leave it out too): its label goes in the description, which is read all
        // the same.
        Accessible.name: control.hidden ? "" : control.label
        Accessible.description: control.hidden ? control.label : control.placeholderText
        onAccepted: control.accepted()

        // A steady caret: a blinking one would keep repainting the window of an idle app.
        cursorDelegate: Rectangle {
            width: 2
            color: Theme.primary
            visible: input.cursorVisible && input.selectionStart === input.selectionEnd
        }
    }

    // The hint (placeholderText) shows only once the label has moved out of the way.
    PlainText {
        objectName: "fieldHint"
        Accessible.ignored: true
        x: input.x
        width: input.width
        anchors.verticalCenter: parent.verticalCenter
        visible: control.labelFloating && control.text.length === 0 && input.preeditText.length === 0
        text: control.placeholderText
        font: input.font
        color: Theme.onSurfaceVariant
        elide: Text.ElideRight
    }

    // Drawn over the text and the border, so that the gap hides the border behind it.
    // The label is drawn at body size and scaled down when it floats: a scale is cheap to
    // animate, a changing font size would lay the text out again on every frame.
    Item {
        id: labelBox
        objectName: "floatingLabel"
        readonly property real floatingScale: Typography.bodySmall.pixelSize / Typography.bodyLarge.pixelSize

        x: control.labelFloating ? 16 - 4 * floatingScale : 16
        y: control.labelFloating ? -height / 2 : (control.height - height) / 2
        width: labelText.implicitWidth + (control.labelFloating ? 8 : 0)
        height: labelText.implicitHeight
        scale: control.labelFloating ? floatingScale : 1
        transformOrigin: Item.Left
        visible: control.label.length > 0

        Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

        // The gap in the border behind the floating label.
        Rectangle {
            anchors.fill: parent
            color: control.gapColor
            visible: control.labelFloating
        }

        PlainText {
            id: labelText
            Accessible.ignored: true
            x: control.labelFloating ? 4 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: control.label
            font: Typography.bodyLarge
            color: !control.enabled ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.38)
                   : control.activeFocus ? Theme.primary
                   : Theme.onSurfaceVariant
        }
    }
}
