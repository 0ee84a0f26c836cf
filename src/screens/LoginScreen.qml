import QtQuick
import QtQuick.Templates as T
import Murvo

Rectangle {
    id: root
    color: Theme.surface

    LoginScreenState {
        id: login
        email: emailField.text
        password: passwordField.text
        onSignedIn: Navigation.replace(root, "HomeScreen.qml")
    }

    AppBar {
        id: bar
        width: parent.width
        title: "Murvo — Accedi"
        backVisible: root.T.StackView.index > 0
        onBackClicked: root.T.StackView.view.pop()
    }

    FormColumn {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        RoundedImage {
            objectName: "logo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96
            height: 96
            radius: 20
            source: "qrc:/Murvo/assets/logo.png"
        }
        Item { width: 1; height: 12 }
        ErrorBox {
            objectName: "errorBox"
            width: parent.width
            visible: login.errorText !== ""
            text: login.errorText
        }
        Item { width: 1; height: 12; visible: login.errorText !== "" }
        FloatingTextField {
            id: emailField
            objectName: "emailField"
            width: parent.width
            label: "Email"
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            focus: true
        }
        Item { width: 1; height: 12 }
        FloatingTextField {
            id: passwordField
            objectName: "passwordField"
            width: parent.width
            label: "Password"
            hidden: true
            onAccepted: login.doLogin()
        }
        Item { width: 1; height: 16 }
        FilledButton {
            objectName: "loginButton"
            width: parent.width
            text: login.busy ? "Accesso…" : "Accedi"
            enabled: !login.busy
            onClicked: login.doLogin()
        }
        TextButton {
            objectName: "registerLink"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Nuovo su Murvo? Crea un account"
            onClicked: Navigation.push("RegisterScreen.qml")
        }
        Item { width: 1; height: 8 }
        PlainText {
            objectName: "versionText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Murvo v" + AppInfo.version
            font: Typography.bodySmall
            color: Theme.onSurfaceVariant
        }
    }
}
