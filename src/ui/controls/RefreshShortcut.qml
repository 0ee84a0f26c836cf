import QtQuick

// F5 or Ctrl+F5 reloads the list a view shows, as its refresh button does. Declare it inside the
// view, beside that button, and connect `activated` to the same operation. It listens only while
// the view is visible: a screen covered by another on the navigation stack, or a section that is
// not selected, leaves the key to whichever view is in sight. A modal dialog or sheet that is
// open blocks it, as it blocks every shortcut behind it.
Item {
    id: root

    signal activated()

    width: 0
    height: 0

    Shortcut {
        sequences: ["F5", "Ctrl+F5"]
        context: Qt.WindowShortcut
        enabled: root.visible && root.enabled
        onActivated: root.activated()
    }
}
