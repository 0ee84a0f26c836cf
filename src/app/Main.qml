import QtQuick
import QtQuick.Templates as T
import Murvo

Window {
    id: window
    title: "Murvo"
    width: 1100
    height: 720
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    color: Theme.surface

    T.StackView {
        id: stack
        objectName: "navigationStack"
        anchors.fill: parent
        initialItem: Gate {}
        Component.onCompleted: Navigation.stack = stack
    }

    // The one snackbar of the window, for every screen's messages. A screen that keeps
    // something at its bottom edge (a navigation bar, a composer) says how tall it is in a
    // `snackbarInset` property; the snackbar stays above it.
    SnackbarHost {
        inset: (stack.currentItem && stack.currentItem.snackbarInset) || 0
    }

    // Signing out ends on the login screen wherever the user has gone meanwhile.
    Connections {
        target: SessionEvents
        function onSignedOut() { Navigation.resetTo(Navigation.loginScreen) }
    }
}
