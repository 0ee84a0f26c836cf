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
        // The keyboard starts in the stack, so that keys reach the screens in it.
        focus: true
        initialItem: Gate {}
        Component.onCompleted: Navigation.stack = stack

        // Escape that nothing in the screen took (an open dialog, sheet or menu closes itself
        // first, and never lets it through) goes back one screen, as the back arrow would.
        Keys.onEscapePressed: event => { event.accepted = Navigation.back() }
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
