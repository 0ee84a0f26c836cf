import QtQuick
import Murvo

// What every button of the app shares, whatever it looks like (a pill with a label, a round
// icon, the floating action button): hover, a stop in the Tab chain, and Enter or Return
// pressing it, like Space. A screen reader reads it as a button, named by its text unless the
// look names it otherwise.
ButtonControl {
    id: control

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.focusable: true
    Accessible.onPressAction: {
        if (control.enabled)
            control.clicked()
    }

    Keys.forwardTo: [enterKeyPress]
    EnterKeyPress {
        id: enterKeyPress
        button: control
    }
}
