import QtQuick
import Murvo

// A focus scope, so that the form keeps its own focused field: the navigation stack gives focus
// to the screen as a whole, and the screen hands it on to that field.
FocusScope {
    id: root

    LoginScreenState {
        id: login
        email: emailField.text
        password: passwordField.text
        onSignedIn: Navigation.replace(root, Navigation.homeScreen)
    }

    // Once the form is on the screen, and not before, the home screen loads in the background.
    Connections {
        id: firstFrame
        target: root.Window.window
        enabled: root.visible
        function onFrameSwapped() {
            firstFrame.enabled = false
            Navigation.prepare(Navigation.homeScreen)
        }
    }

    // Typing starts in Email as soon as the form is in view (from the start gate, or back from
    // the registration form in the field left last); Tab then walks down the form in its order.
    ScreenStack.onActivated: root.forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    AppBar {
        id: bar
        width: parent.width
        title: "Murvo — Accedi"
        backVisible: root.ScreenStack.index > 0
        onBackClicked: root.ScreenStack.view.pop()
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
            onAccepted: login.doLogin()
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
            onClicked: Navigation.push(Navigation.registerScreen)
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
