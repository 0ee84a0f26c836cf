import QtQuick
import QtQuick.Templates as T
import Murvo

// The line between two groups of a MenuPopup's entries.
T.MenuSeparator {
    implicitWidth: 112
    implicitHeight: 17
    topPadding: 8
    bottomPadding: 8
    contentItem: Rectangle {
        implicitHeight: 1
        color: Theme.outlineVariant
    }
}
