pragma Singleton
import QtQuick

// The navigation stack's three moves, for views that are not direct entries of the stack (a
// section inside the home screen) as much as for those that are.
QtObject {
    property Item stack: null

    // Opens a screen on top; its back arrow returns.
    function push(file, properties) {
        stack.push(Qt.resolvedUrl(file), properties || {})
    }

    // Puts a screen in the place of the given entry (sign-in replaces the gate or the login
    // screen); entries below it stay.
    function replace(entry, file, properties) {
        stack.replace(entry, Qt.resolvedUrl(file), properties || {})
    }

    // Empties the stack and leaves one screen (registration, sign-out).
    function resetTo(file, properties) {
        stack.clear()
        stack.push(Qt.resolvedUrl(file), properties || {})
    }
}
