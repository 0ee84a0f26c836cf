import QtQuick
import Murvo

Window {
    id: window
    // "(3) Murvo" while something is unread, so that taskbars and window switchers show it.
    title: UnreadWatcher.windowTitle
    width: 1100
    height: 720
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    color: Theme.surface

    // What is unread depends on whether the user is looking at the window.
    Binding {
        target: UnreadWatcher
        property: "windowActive"
        value: window.active
    }

    // While the service cannot be reached: above whatever screen shows.
    ConnectionBar {
        id: connectionBar
        width: parent.width
    }

    ScreenStack {
        id: stack
        objectName: "navigationStack"
        anchors { top: connectionBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        // The keyboard starts in the stack, so that keys reach the screens in it.
        focus: true
        // The gate reads and checks a stored session; with none stored the start has nothing
        // to wait for, and neither the gate nor its types are loaded.
        initialItem: StoredSession.knownAbsent() ? Navigation.loginScreen : Navigation.gate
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
