import QtQuick
import Murvo

// The phone screens' message rows over a feed: a progress circle while a full load runs, else
// the list, whose rows are made only while in view. The feed asks for the jump to the end.
Item {
    id: root

    required property MessageFeed feed

    ProgressCircle {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: root.feed.loading
        running: visible
    }

    ListView {
        id: view
        objectName: "messageList"
        anchors.fill: parent
        visible: !root.feed.loading
        clip: true
        model: root.feed.messages
        boundsBehavior: Flickable.StopAtBounds
        // Rows scrolled out are handed to the rows scrolled in instead of being built again.
        reuseItems: true
        delegate: MessageRow {
            width: view.width
            onDeleteClicked: id => root.feed.remove(id)
        }
    }

    ReadingPlaceKeeper { listView: view }

    Connections {
        target: root.feed
        // After the next layout, and only while the list stands in view.
        function onJumpToEnd() { Qt.callLater(root.jumpToEnd) }
    }

    function jumpToEnd() {
        if (view.visible)
            view.positionViewAtEnd()
    }
}
