import QtQuick
import Murvo

// A row of primary tabs under an app bar. `model` is the list of labels; the tabs share the
// width equally and scroll sideways when their labels need more room. A click on another tab
// emits `activated`; the owner then updates `currentIndex`, as with NavBar.
Rectangle {
    id: root

    property var model: []
    property int currentIndex: 0

    signal activated(int index)

    // Width left over once every tab has the room its label needs.
    readonly property real spare: {
        let needed = 0
        for (let i = 0; i < repeater.count; ++i) {
            const tab = repeater.itemAt(i)
            if (tab)
                needed += tab.implicitWidth
        }
        return Math.max(0, width - needed)
    }

    implicitWidth: 360
    implicitHeight: 48
    color: Theme.surface

    Flickable {
        id: strip
        anchors.fill: parent
        contentWidth: row.width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        clip: interactive

        Row {
            id: row
            height: strip.height

            Repeater {
                id: repeater
                model: root.model

                PrimaryTab {
                    required property var modelData
                    required property int index

                    objectName: "tab" + index
                    height: row.height
                    // The room the labels leave is shared equally, so every tab stays in view
                    // whenever all labels fit.
                    width: implicitWidth + root.spare / Math.max(1, repeater.count)
                    text: modelData
                    selected: index === root.currentIndex
                    onClicked: {
                        if (index !== root.currentIndex)
                            root.activated(index)
                    }
                }
            }
        }
    }

    // The divider under the whole row, under the indicator of the selected tab.
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.surfaceVariant
        z: -1
    }
}
