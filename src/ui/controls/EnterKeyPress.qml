import QtQuick

// Enter and Return press a control as Space does. Every control a user presses forwards its
// keys here (`Keys.forwardTo`), whatever it is built on: buttons, list tiles, tabs and chips
// keep the base that gives them their role for a screen reader. A control that is off, or a
// tile that opens nothing, is not pressed.
Item {
    id: root

    // Any control with a `clicked` signal.
    required property Item button
    property bool pressable: true

    Keys.onReturnPressed: event => root.pressByKey(event)
    Keys.onEnterPressed: event => root.pressByKey(event)

    function pressByKey(event) {
        if (!root.button.enabled || !root.pressable)
            return
        event.accepted = true
        root.button.clicked()
    }
}
