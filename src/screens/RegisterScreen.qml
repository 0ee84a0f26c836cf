import QtQuick
import QtQuick.Templates as T
import Murvo

Rectangle {
    id: root
    color: Theme.surface

    RegisterScreenState {
        id: registration
        username: usernameField.text
        email: emailField.text
        password: passwordField.text
        onRegistered: Navigation.resetTo("HomeScreen.qml")
    }

    AppBar {
        id: bar
        width: parent.width
        title: "Murvo — Registrati"
        backVisible: root.T.StackView.index > 0
        onBackClicked: root.T.StackView.view.pop()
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
        }
        Item { width: 1; height: 12 }
        FloatingTextField {
            id: emailField
            objectName: "emailField"
            width: parent.width
            label: "Email"
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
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
