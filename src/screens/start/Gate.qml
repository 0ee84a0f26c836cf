import QtQuick
import Murvo

// Start-up: a progress circle while the stored session is read and checked, an error view
// when it cannot be read, then the login or the home screen in this entry's place.
Rectangle {
    id: root
    objectName: "gate"
    color: Theme.surface

    GateState {
        id: gate
        onPhaseChanged: {
            // The keyboard lands on "Riprova", so Enter or Space retries at once.
            if (phase === GateState.Failed)
                errorView.focusRetry()
            else if (phase === GateState.Verifying)
                Navigation.prepare(Navigation.homeScreen)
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

    ErrorView {
        id: errorView
        objectName: "gateError"
        visible: gate.phase === GateState.Failed
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 12
        iconName: "warning_amber"
        heading: "Avvio non riuscito"
        text: gate.errorText
        font: Typography.bodySmall
        textColor: Theme.onSurfaceVariant
        horizontalAlignment: Text.AlignHCenter
        retryable: true
        onRetry: gate.retry()
    }
}
