import QtQuick
import QtQuick.Templates as T
import Murvo

// Outlined text field whose label sits inside while the field is empty and moves up onto the
// border once there is something to read or the user is typing. A screen reader reads it as an
// editable text named by its label, with the hint as its description; reached with Tab, it
// shows the focus ring around its border.
T.TextField {
    id: control

    property string label
    // Masks the input (passwords); `text` keeps what was typed.
    property bool hidden: false
    // The colour the field stands on; the floating label cuts its gap into the border with it.
    property color gapColor: Theme.surface
    readonly property bool labelFloating: activeFocus || displayText.length > 0
    // Focus that the keyboard brought (Tab, Shift+Tab, a shortcut): the ring shows only then,
    // as on the buttons; a click or a screen handing the focus over shows the border alone.
    readonly property bool keyboardFocus: activeFocus && (focusReason === Qt.TabFocusReason
                                                          || focusReason === Qt.BacktabFocusReason
                                                          || focusReason === Qt.ShortcutFocusReason)

    implicitWidth: 280
    implicitHeight: 56
    leftPadding: 16
    rightPadding: 16
    topPadding: 16
    bottomPadding: 16
    verticalAlignment: TextInput.AlignVCenter
    hoverEnabled: true
    font: Typography.bodyLarge
    color: enabled ? Theme.onSurface : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.38)
    selectionColor: Theme.primary
    selectedTextColor: Theme.onPrimary
    echoMode: hidden ? TextInput.Password : TextInput.Normal
    passwordCharacter: "•"
    Accessible.name: label
    // Qt never names a password field to a reader (a name must not give the text away), so
    // there the label goes in the description, which is read all the same.
    Accessible.description: hidden ? label : placeholderText
    // Qt 6.4 sets the hint as the description when accessibility starts; keep ours.
    Accessible.onDescriptionChanged: {
        const wanted = hidden ? label : placeholderText
        if (Accessible.description !== wanted)
            Accessible.description = Qt.binding(() => hidden ? label : placeholderText)
    }

    // A steady caret: a blinking one would keep repainting the window of an idle app.
    cursorDelegate: Rectangle {
        width: 2
        color: Theme.primary
        visible: control.cursorVisible && control.selectionStart === control.selectionEnd
    }

    background: Rectangle {
        implicitWidth: 280
        implicitHeight: 56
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

    // The hint (placeholderText) shows only once the label has moved out of the way.
    PlainText {
        objectName: "fieldHint"
        Accessible.ignored: true
        x: control.leftPadding
        width: control.width - control.leftPadding - control.rightPadding
        anchors.verticalCenter: parent.verticalCenter
        visible: control.labelFloating && control.text.length === 0 && control.preeditText.length === 0
        text: control.placeholderText
        font: control.font
        color: Theme.onSurfaceVariant
        elide: Text.ElideRight
    }

    // Drawn over the text and the background, so that the gap hides the border behind it.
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
