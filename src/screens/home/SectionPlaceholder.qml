import QtQuick
import Murvo

// A section that has only its title for now.
Rectangle {
    property alias title: bar.title
    color: Theme.surface

    AppBar {
        id: bar
        width: parent.width
    }
}
