import QtQuick

// Keeps what the user is reading in place when older messages go in front of a list view.
// The view keeps its rows in place by itself when the new ones land wholly above it; when its
// first row is still (partly) in view it would show the new rows there instead. So the view is
// moved just past that row while the rows go in, and moved back once it has taken them in (the
// model announces its count after every view has seen the insertion). Both moves happen before
// anything is drawn, and no row is built for the messages put in front.
Connections {
    required property ListView listView

    property real nudge: 0

    target: listView.model

    function onRowsAboutToBeInserted(parent, first, last) {
        nudge = 0
        if (first !== 0 || listView.count === 0)
            return
        const firstRow = listView.itemAtIndex(0)
        if (!firstRow)
            return // already out of view, wholly above it
        const end = firstRow.y + firstRow.height
        if (listView.contentY < end) {
            nudge = end - listView.contentY
            listView.contentY = end
        }
    }

    function onCountChanged() {
        if (nudge === 0)
            return
        listView.forceLayout()
        listView.contentY = listView.contentY - nudge
        nudge = 0
    }
}
