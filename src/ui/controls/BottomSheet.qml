import QtQuick
import QtQuick.Templates as T
import Murvo

// A modal bottom sheet: it rises from the bottom edge over a dark scrim, with a drag handle on
// top, and stacks whatever is declared in it. Dragging it down past a quarter of its height, a
// tap on the scrim or Escape closes it; none of these is an answer, so an owner acts on its
// own buttons only (which close the sheet themselves).
//
// The popup itself covers the whole window and the sheet is drawn inside it: a popup that
// moves its own edge below the window is cut to fit by Qt, which would fight the slide.
//
// A screen reader meets a dialog named by `title` (not drawn: the owner shows its own heading
// and says here what the sheet is about). While it is open, Tab and Shift+Tab go round the
// controls in it only; Escape closes it.
T.Popup {
    id: sheet

    default property alias content: column.data
    // The sheet's name for screen readers.
    property string title
    // How far the user is pulling the sheet down.
    property real dragOffset: 0
    // 0 below the edge, 1 fully up: what the enter and exit transitions animate.
    property real reveal: 1

    parent: T.Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    focus: true
    // A tap outside the sheet is a tap on this popup: the handler below tells it apart.
    closePolicy: T.Popup.CloseOnEscape

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.32) }

    enter: Transition {
        NumberAnimation { property: "reveal"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "reveal"; to: 0; duration: 200; easing.type: Easing.InCubic }
    }

    onClosed: dragOffset = 0

    // The popup's own item is what a reader meets, and a popup takes no Accessible of its own.
    Component.onCompleted: contentItem.parent.Accessible.name = Qt.binding(() => sheet.title)

    background: null

    contentItem: Item {
        TapHandler {
            onTapped: point => {
                const inPanel = panel.mapFromItem(null, point.scenePosition)
                if (!panel.contains(inPanel))
                    sheet.close()
            }
        }

        Rectangle {
            id: panel
            objectName: "sheetPanel"
            width: Math.min(640, parent.width)
            height: column.implicitHeight + 48 + 24
            x: (parent.width - width) / 2
            y: parent.height - height * sheet.reveal + sheet.dragOffset
            color: Theme.surfaceContainerLow
            radius: 28

            // Only the top corners are round: the bottom edge sits on the window's.
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.radius
                color: parent.color
            }

            Rectangle {
                objectName: "dragHandle"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 22
                width: 32
                height: 4
                radius: 2
                color: Theme.onSurfaceVariant
                opacity: 0.4
            }

            // The sheet follows the finger downwards; where a control takes the press (a
            // button, the drop-down), the control wins.
            DragHandler {
                target: null
                xAxis.enabled: false
                onTranslationChanged: {
                    if (active)
                        sheet.dragOffset = Math.max(0, translation.y)
                }
                onActiveChanged: {
                    if (active)
                        return
                    if (sheet.dragOffset > panel.height / 4)
                        sheet.close()
                    else
                        sheet.dragOffset = 0
                }
            }

            Column {
                id: column
                x: 24
                y: 48
                width: parent.width - 48
                spacing: 16
            }
        }
    }
}
