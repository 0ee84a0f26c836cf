import QtQuick
import Murvo

// "Nuovo messaggio" in either layout: the exact username of whom to write to, handed on when
// "Apri" is pressed. Enter in the field does not close this dialog.
AppDialog {
    id: dialog

    property alias placeholderText: usernameField.placeholderText
    property alias inputMethodHints: usernameField.inputMethodHints
    // What the tests find the field by.
    property alias fieldName: usernameField.objectName

    signal usernameChosen(string username)

    objectName: "newDmDialog"
    title: "Nuovo messaggio"
    confirmText: "Apri"
    enterAccepts: false
    contentItem: FloatingTextField {
        id: usernameField
        label: "Username esatto"
        gapColor: Theme.surfaceContainerHigh
        focus: true
    }
    onAccepted: dialog.usernameChosen(usernameField.text.trim())
}
