import QtQuick
import Murvo

// The messages of a feed in either look: a progress circle while a full load runs, else the
// list, whose rows are made only while in view. What the user reads stays in place when older
// messages go in front; the feed asks for the jump to the end.
//
// The list keeps at most one selection (the row being selected draws its body as LinkedText,
// the others stay plain), serves every row with one context menu, and marks what its finder
// found, scrolling to the current match when the user moves to it.
Item {
    id: root

    required property MessageFeed feed
    property int look: MessageRow.Phone
    // Room under the last row.
    property real bottomSpace: 0
    // The find bar's matches, if the view has one.
    property ConversationFind finder: null
    // The row that holds the selection, or -1.
    property int selectedRow: -1

    function clearSelection() {
        selectedRow = -1
    }

    readonly property alias view: view

    clip: true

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
        model: root.feed.messages
        // Rows are made only for what is in view (plus a small margin to scroll into).
        cacheBuffer: 200
        // Rows scrolled out are handed to the rows scrolled in instead of being built again.
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        footer: Item { width: 1; height: root.bottomSpace }
        delegate: MessageRow {
            id: messageRow
            width: ListView.view.width
            look: root.look
            matches: root.finder && root.finder.count > 0 ? root.finder.rangesIn(index, root.finder.revision) : []
            selecting: root.selectedRow === index
            menuOpen: menuLoader.item !== null && menuLoader.item.visible
            onDeleteClicked: id => root.feed.remove(id)
            onSelectRequested: root.selectedRow = index
            onClearSelectionRequested: if (root.selectedRow >= 0) root.clearSelection()
            onMenuRequested: (x, y, details, fromKeyboard) => {
                menuLoader.active = true
                menuLoader.item.openFor(messageRow, x, y, details, fromKeyboard)
            }
        }
    }

    // Made the first time it is asked for: most conversations are only read.
    Loader {
        id: menuLoader
        active: false
        sourceComponent: MessageMenu {
            onDeleteRequested: id => root.feed.remove(id)
            onClosed: if (root.selectedRow >= 0) menuClosedCheck.restart()
        }
    }
    // A selection whose row lost the keyboard while the menu was open goes once the menu closes.
    Timer {
        id: menuClosedCheck
        interval: 0
        onTriggered: {
            const item = root.selectedRow >= 0 ? view.itemAtIndex(root.selectedRow) : null
            if (item && !item.activeFocus)
                root.clearSelection()
        }
    }

    // Rows that move (a page in front, a message deleted, a new list) take no selection along.
    Connections {
        target: root.feed.messages
        function onRowsInserted(parent, first, last) {
            if (first <= root.selectedRow)
                root.clearSelection()
        }
        function onRowsRemoved(parent, first, last) {
            if (first <= root.selectedRow)
                root.clearSelection()
        }
        function onModelReset() {
            root.clearSelection()
        }
    }

    // The current match is brought into view, and once more after the next frame: the find bar
    // above may have grown or shrunk with it (its older-messages button), moving the list.
    property bool findSettling: false

    function showCurrentMatch() {
        if (view.visible && root.finder && root.finder.currentRow >= 0)
            view.positionViewAtIndex(root.finder.currentRow, ListView.Center)
    }

    Connections {
        target: root.finder
        function onCurrentMoved() {
            root.showCurrentMatch()
            root.findSettling = true
        }
    }

    Connections {
        target: root.Window.window
        enabled: root.findSettling
        function onFrameSwapped() {
            root.findSettling = false
            root.showCurrentMatch()
        }
    }

    ReadingPlaceKeeper { listView: view }

    // The feed drops the oldest messages only from a list followed at its end.
    Binding {
        target: root.feed
        property: "atEnd"
        value: view.atYEnd
    }

    // Page Up / Page Down of the conversation view: a page is the list's height less a line's
    // worth, so the last line read stays in sight. The move stops at either end.
    function scrollPage(direction) {
        if (!view.visible || view.contentHeight <= view.height)
            return
        const page = Math.max(view.height - 48, view.height / 2)
        const top = view.originY
        const bottom = view.originY + view.contentHeight - view.height
        view.contentY = Math.max(top, Math.min(bottom, view.contentY + direction * page))
    }

    // The jump waits until the answer has been applied and the list laid out, and happens only
    // when the list is in view then (not behind the progress circle). Rows made by that first
    // move settle their heights (a body wrapping onto several lines) only when they are
    // polished for the frame that shows them, which can leave the end short of the bottom; so
    // the move is made once more after that frame.
    property bool jumpPending: false
    property bool jumpSettling: false

    Connections {
        target: root.feed
        function onJumpToEnd() {
            root.jumpPending = true
            jumpLater.restart()
        }
    }

    // Not Qt.callLater: its call still runs when the list has been destroyed meanwhile (a pane
    // replaced just as its first page arrived), and crashes there. A timer goes with the list.
    Timer {
        id: jumpLater
        interval: 0
        onTriggered: root.jumpToEnd()
    }

    function jumpToEnd() {
        if (!jumpPending)
            return
        jumpPending = false
        if (view.visible) {
            view.positionViewAtEnd()
            jumpSettling = true
        }
    }

    Connections {
        target: root.Window.window
        enabled: root.jumpSettling
        function onFrameSwapped() {
            root.jumpSettling = false
            if (view.visible)
                view.positionViewAtEnd()
        }
    }
}
