import QtQuick
import Murvo

// Side navigation for wide windows. `model` is an array of { label, icon, selectedIcon }.
// A click on another destination emits `activated`; switching is left to the owner, which
// then updates `currentIndex`.
Rectangle {
    id: root

    property var model: []
    property int currentIndex: 0
    // Per destination, by index: a count badge's text and what a screen reader adds to the
    // destination's name for it (empty or missing: none).
    property var badges: []
    property var badgeNames: []

    signal activated(int index)

    implicitWidth: 80
    implicitHeight: column.implicitHeight + 24
    width: 80
    height: parent ? parent.height : implicitHeight
    color: Theme.surface

    Column {
        id: column
        y: 12
        width: parent.width
        spacing: 12

        Repeater {
            model: root.model

            NavDestination {
                required property var modelData
                required property int index

                objectName: "navDestination" + index
                width: column.width
                height: 56
                label: modelData.label
                iconName: modelData.icon
                selectedIconName: modelData.selectedIcon || ""
                selected: index === root.currentIndex
                badge: root.badges[index] || ""
                badgeName: root.badgeNames[index] || ""
                indicatorWidth: 56
                onClicked: {
                    if (index !== root.currentIndex)
                        root.activated(index)
                }
            }
        }
    }
}
