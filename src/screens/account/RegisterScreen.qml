import QtQuick
import Murvo

// A focus scope, so that the form keeps its own focused field: the navigation stack gives focus
// to the screen as a whole, and the screen hands it on to that field.
FocusScope {
    id: root

    RegisterScreenState {
        id: registration
        username: usernameField.text
        email: emailField.text
        password: passwordField.text
        onRegistered: Navigation.resetTo(Navigation.homeScreen)
    }

    // As on the sign-in form: typing starts in the first field, and Enter in any field sends.
    ScreenStack.onActivated: root.forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    AppBar {
        id: bar
        width: parent.width
        title: "Murvo — Registrati"
        backVisible: root.ScreenStack.index > 0
        onBackClicked: root.ScreenStack.view.pop()
    }

    FormColumn {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        ErrorBox {
            objectName: "errorBox"
            width: parent.width
            visible: registration.errorText !== ""
            text: registration.errorText
        }
        Item { width: 1; height: 12; visible: registration.errorText !== "" }
        FloatingTextField {
            id: usernameField
            objectName: "usernameField"
            width: parent.width
            label: "Username (a-z 0-9 _)"
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhPreferLowercase
            focus: true
            onAccepted: registration.doRegister()
        }
        Item { width: 1; height: 12 }
        FloatingTextField {
            id: emailField
            objectName: "emailField"
            width: parent.width
            label: "Email"
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            onAccepted: registration.doRegister()
        }
        Item { width: 1; height: 12 }
        FloatingTextField {
            id: passwordField
            objectName: "passwordField"
            width: parent.width
            label: "Password (min 8)"
            hidden: true
            onAccepted: registration.doRegister()
        }
        Item { width: 1; height: 16 }
        FilledButton {
            objectName: "registerButton"
            width: parent.width
            text: registration.busy ? "Creazione…" : "Crea account"
            enabled: !registration.busy
            onClicked: registration.doRegister()
        }
    }
}
