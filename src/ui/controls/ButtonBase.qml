import QtQuick
import QtQuick.Templates as T

// What every button of the app shares, whatever it looks like (a pill with a label, a round
// icon, the floating action button): hover, a stop in the Tab chain, and Enter or Return
// pressing it, like Space.
T.AbstractButton {
    id: control

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    Keys.forwardTo: [enterKeyPress]
    EnterKeyPress {
        id: enterKeyPress
        button: control
    }
}
