import QtQuick
import QtQuick.Templates as T
import Murvo

// The pane composer's emoji tray: a grid of emojis on the panel colour; a click or, from the
// keyboard, the arrows and Enter or Space pick one. The grid is one stop of the Tab chain.
Rectangle {
    id: root

    readonly property var emojis: [
        "\u{1F600}", "\u{1F601}", "\u{1F602}", "\u{1F923}", "\u{1F60A}", "\u{1F60D}", "\u{1F60E}", "\u{1F914}",
        "\u{1F634}", "\u{1F62D}", "\u{1F621}", "\u{1F44D}", "\u{1F44E}", "\u{1F44F}", "\u{1F64F}", "\u{1F4AA}",
        "\u{1F525}", "\u2728", "\u{1F389}", "\u2764\uFE0F", "\u{1F4AF}", "\u{1F440}", "\u{1F91D}", "\u{1F680}"
    ]

    signal picked(string emoji)

    function takeKeyboard() {
        grid.forceActiveFocus()
    }
    function hasKeyboard() {
        return grid.activeFocus
    }

    height: 120
    color: Desk.panel

    GridView {
        id: grid
        objectName: "emojiGrid"
        anchors.fill: parent
        clip: true
        cellWidth: width / 8
        cellHeight: cellWidth
        boundsBehavior: Flickable.StopAtBounds
        model: root.emojis
        activeFocusOnTab: visible
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: true
        highlightMoveDuration: 0
        Accessible.role: Accessible.List
        Accessible.name: "Emoji"
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                event.accepted = true
                if (grid.currentIndex >= 0)
                    root.picked(root.emojis[grid.currentIndex])
            }
        }
        // The keyboard's place in the grid, only while the keyboard is there.
        highlight: Item {
            visible: grid.activeFocus
            Item {
                anchors.fill: parent
                anchors.margins: 5
                FocusRing { controlRadius: 6 }
            }
        }
        delegate: T.AbstractButton {
            id: cell
            objectName: "emojiCell"
            required property string modelData
            width: grid.cellWidth
            height: grid.cellHeight
            hoverEnabled: true
            focusPolicy: Qt.NoFocus
            Accessible.name: modelData
            onClicked: root.picked(modelData)
            background: Rectangle {
                color: "white"
                radius: 6
                opacity: cell.pressed ? 0.10 : cell.hovered ? 0.06 : 0
            }
            contentItem: PlainText {
                Accessible.ignored: true
                text: cell.modelData
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: "Noto Color Emoji"
                font.pixelSize: 22
            }
        }
    }
}
