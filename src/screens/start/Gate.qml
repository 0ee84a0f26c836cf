import QtQuick
import Murvo

// Start-up: a progress circle while the stored session is read and checked, an error view
// when it cannot be read, then the login or the home screen in this entry's place.
Rectangle {
    id: root
    color: Theme.surface

    GateState {
        id: gate
        onPhaseChanged: {
            // The keyboard lands on "Riprova", so Enter or Space retries at once.
            if (phase === GateState.Failed)
                retryButton.forceActiveFocus()
            else if (phase === GateState.Login)
                Navigation.replace(root, Navigation.loginScreen)
            else if (phase === GateState.Home)
                Navigation.replace(root, Navigation.homeScreen)
        }
    }

    ProgressCircle {
        objectName: "gateProgress"
        anchors.centerIn: parent
        running: visible
        visible: gate.phase === GateState.Reading || gate.phase === GateState.Verifying
    }

    Column {
        objectName: "gateError"
        visible: gate.phase === GateState.Failed
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 12

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "warning_amber"
            size: 56
            color: Theme.error
        }
        PlainText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Avvio non riuscito"
            font: Typography.titleLarge
            color: Theme.onSurface
        }
        PlainText {
            objectName: "gateErrorText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: gate.errorText
            font: Typography.bodySmall
            color: Theme.onSurfaceVariant
        }
        FilledButton {
            id: retryButton
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Riprova"
            onClicked: gate.retry()
        }
    }
}
