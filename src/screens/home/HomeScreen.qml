import QtQuick
import Murvo

// The four sections, with a navigation rail from 900 px up and a bottom bar below. The layout
// is chosen from this screen's width; crossing the threshold builds the section afresh.
Rectangle {
    id: root
    color: Theme.surface

    readonly property bool wide: home.isWide(width)
    readonly property var destinations: [
        { label: "Messaggi", icon: "chat_bubble_outline", selectedIcon: "chat_bubble" },
        { label: "Amici", icon: "people_outline", selectedIcon: "people" },
        // The icon font has no outlined "dns"; both states use the filled glyph.
        { label: "Server", icon: "dns", selectedIcon: "dns" },
        { label: "Profilo", icon: "person_outline", selectedIcon: "person" }
    ]

    // What the window's snackbar must stay above: the bottom bar in the narrow layout, plus
    // whatever the section keeps at its own bottom edge (its `snackbarInset`, e.g. a composer).
    readonly property real snackbarInset: layout.item ? layout.item.snackbarInset : 0

    function insetOf(section) {
        return (section && section.snackbarInset) || 0
    }

    HomeScreenState { id: home }

    // What the rail and the bar show of the unread threads on the Messaggi destination.
    readonly property var badges: [UnreadWatcher.threadsBadge, "", "", ""]
    readonly property var badgeNames: [UnreadWatcher.threadsBadgeName, "", "", ""]

    // A click on the notification of a thread that no view showed: the home screen comes back
    // to the top and acts as choosing "Messaggi" and opening that thread from its list.
    Connections {
        target: UnreadWatcher
        function onOpenRequested(threadId, title) {
            const stack = root.ScreenStack.view
            if (stack && stack.currentItem !== root)
                stack.pop(root)
            home.select(0)
            if (layout.item)
                layout.item.openThread(threadId, title)
        }
    }

    // Ctrl+1 … Ctrl+4 choose the sections in both layouts, as the rail and the bar do, while
    // the home screen is in view (not under a conversation opened on top of it).
    Repeater {
        model: root.destinations.length
        Item {
            required property int index
            Shortcut {
                sequence: "Ctrl+" + (index + 1)
                enabled: root.visible
                onActivated: home.select(index)
            }
        }
    }

    function section(index, wideLayout) {
        switch (index) {
        case 0: return wideLayout ? dmDesktopSection : threadsSection
        case 1: return friendsSection
        case 2: return wideLayout ? serverDesktopSection : serversSection
        default: return profileSection
        }
    }

    Component { id: threadsSection; ThreadsScreen {} }
    Component { id: dmDesktopSection; DmDesktop {} }
    Component { id: friendsSection; FriendsScreen {} }
    Component { id: serversSection; ServersScreen {} }
    Component { id: serverDesktopSection; ServerDesktop {} }
    Component { id: profileSection; ProfileTab {} }

    Loader {
        id: layout
        objectName: "homeLayout"
        anchors.fill: parent
        sourceComponent: root.wide ? wideLayout : narrowLayout
    }

    Component {
        id: wideLayout
        Item {
            objectName: "wideLayout"
            readonly property real snackbarInset: root.insetOf(wideSection.item)
            function openThread(threadId, title) {
                if (wideSection.item)
                    wideSection.item.openThread(threadId, title)
            }
            NavRail {
                id: rail
                objectName: "navRail"
                height: parent.height
                model: root.destinations
                badges: root.badges
                badgeNames: root.badgeNames
                currentIndex: home.selectedIndex
                onActivated: index => home.select(index)
            }
            Rectangle {
                id: divider
                x: rail.width
                width: 1
                height: parent.height
                color: Theme.outlineVariant
            }
            Loader {
                id: wideSection
                objectName: "sectionLoader"
                anchors { left: divider.right; right: parent.right; top: parent.top; bottom: parent.bottom }
                sourceComponent: root.section(home.selectedIndex, true)
            }
        }
    }

    Component {
        id: narrowLayout
        Item {
            objectName: "narrowLayout"
            readonly property real snackbarInset: bar.height + root.insetOf(narrowSection.item)
            function openThread(threadId, title) {
                if (narrowSection.item)
                    narrowSection.item.openThread(threadId, title)
            }
            Loader {
                id: narrowSection
                objectName: "sectionLoader"
                anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bar.top }
                sourceComponent: root.section(home.selectedIndex, false)
            }
            NavBar {
                id: bar
                objectName: "navBar"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                model: root.destinations
                badges: root.badges
                badgeNames: root.badgeNames
                currentIndex: home.selectedIndex
                onActivated: index => home.select(index)
            }
        }
    }
}
