import QtQuick
import Murvo

// Bottom navigation for narrow windows; the same contract as NavRail.
Rectangle {
    id: root

    property var model: []
    property int currentIndex: 0
    // Per destination, by index: a count badge's text and what a screen reader adds to the
    // destination's name for it (empty or missing: none).
    property var badges: []
    property var badgeNames: []

    signal activated(int index)

    implicitWidth: 360
    implicitHeight: 80
    color: Theme.surfaceContainer

    Row {
        id: row
        anchors.fill: parent

        Repeater {
            id: repeater
            model: root.model

            NavDestination {
                required property var modelData
                required property int index

                objectName: "navDestination" + index
                width: row.width / repeater.count
                height: row.height
                label: modelData.label
                iconName: modelData.icon
                selectedIconName: modelData.selectedIcon || ""
                selected: index === root.currentIndex
                badge: root.badges[index] || ""
                badgeName: root.badgeNames[index] || ""
                indicatorWidth: 64
                indicatorTop: 12
                onClicked: {
                    if (index !== root.currentIndex)
                        root.activated(index)
                }
            }
        }
    }
}
