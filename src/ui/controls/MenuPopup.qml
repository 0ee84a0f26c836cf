import QtQuick
import QtQuick.Templates as T
import Murvo

// A Material 3 menu: a column of MenuEntry rows (and MenuDivider lines) on a raised surface,
// opened at a point with popup(). The arrows move through the entries, Enter or Space picks one,
// Esc or a click elsewhere closes it without a choice.
T.Menu {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    margins: 8
    topPadding: 8
    bottomPadding: 8
    leftPadding: 0
    rightPadding: 0
    modal: true
    dim: false
    T.Overlay.modal: Item {}

    delegate: MenuEntry {}

    contentItem: ListView {
        implicitHeight: contentHeight
        model: control.contentModel
        interactive: Window.window ? contentHeight + control.topPadding + control.bottomPadding > control.height : false
        clip: true
        currentIndex: control.currentIndex
        boundsBehavior: Flickable.StopAtBounds
    }

    background: Rectangle {
        implicitWidth: 220
        implicitHeight: 48
        radius: 4
        color: Theme.surfaceContainer
    }
}
