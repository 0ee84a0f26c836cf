import QtQuick
import QtQuick.Templates as T
import Murvo

// One message, in either look of the app. Rows have no tap action: a click opens only a link
// under the pointer. Dragging across the body selects text in it (the list keeps one selection
// at a time), the right button or the Menu key / Shift+F10 opens the list's menu for the row,
// and Ctrl+C on a focused row copies the selection, else the whole body. A message of someone
// else that names the user stands out with a tint and a bar at its leading edge.
//  - Phone: a list tile, author and time over the body, and a delete button on the user's own
//    messages.
//  - Pane: the first message of a run of one author is a header row (avatar, label, time, a
//    delete sign for the user's own); the rest of the run are continuation rows that show only
//    the body, indented to line up under the body above.
Item {
    id: row

    enum Look { Phone, Pane }

    required property int index
    required property var messageId
    required property string body
    required property string createdAt
    required property string authorName
    required property string authorLabel
    required property bool own
    required property bool continuation
    required property bool mention

    property int look: MessageRow.Phone
    // What a search found in the body, and whether the row holds the list's selection.
    property var matches: []
    property bool selecting: false
    // The list's menu is open: the selection stays while it is.
    property bool menuOpen: false

    // The rows that show a delete sign; the menu offers "Elimina" on these only.
    readonly property bool canDelete: own && (look === MessageRow.Phone || !continuation)
    readonly property MessageBody bodyItem: content.item ? content.item.bodyItem : null
    readonly property string selectedText: bodyItem ? bodyItem.selectedText : ""

    signal deleteClicked(var id)
    signal selectRequested()
    signal clearSelectionRequested()
    // The menu for this row at a point of it: what it may copy and whether it may delete.
    signal menuRequested(real x, real y, var details, bool fromKeyboard)

    objectName: look === MessageRow.Phone ? "messageRow" : continuation ? "continuationRow" : "headerRow"
    implicitHeight: content.implicitHeight

    // A screen reader reads the row as one item, author, time and body, whatever the look
    // shows of them (a continuation row shows only the body); the texts inside are not read
    // again on their own. The parts stay plain text: the name is never interpreted.
    Accessible.role: Accessible.ListItem
    Accessible.name: [authorLabel, createdAt, body].filter(part => part.length > 0).join(", ")

    activeFocusOnTab: true
    // Focus that a drag across the body gave the row shows no ring; Tab's does.
    property bool focusFromPointer: false
    onActiveFocusChanged: {
        if (activeFocus)
            return
        focusFromPointer = false
        if (selecting && !menuOpen)
            clearSelectionRequested()
    }

    function menuDetails(link) {
        return {
            selectedText: selectedText,
            body: body,
            link: link.length > 0 ? link : MessageText.firstLink(body),
            canDelete: canDelete,
            messageId: messageId
        }
    }

    Keys.onPressed: event => {
        if (event.matches(StandardKey.Copy)) {
            MessageText.copy(selectedText.length > 0 ? selectedText : body)
            event.accepted = true
        } else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            menuRequested(24, Math.min(height, 24), menuDetails(""), true)
            event.accepted = true
        }
    }

    // The mention's tint and bar, and the keyboard's ring: made only for the rows that show
    // them, so an ordinary row carries neither.
    Loader {
        anchors.fill: parent
        active: row.mention || (row.activeFocus && !row.focusFromPointer)
        sourceComponent: Item {
            Rectangle {
                objectName: "mentionTint"
                visible: row.mention
                anchors.fill: parent
                color: Qt.rgba(Theme.tertiary.r, Theme.tertiary.g, Theme.tertiary.b, 0.10)

                Rectangle {
                    objectName: "mentionBar"
                    anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                    width: 2
                    color: Theme.tertiary
                }
            }
            FocusRing {
                inside: true
                visible: row.activeFocus && !row.focusFromPointer
            }
        }
    }

    // Under the row's controls (the delete sign takes its own clicks): selecting, links and
    // the menu.
    MouseArea {
        id: pointer
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        // A drag on a body selects text instead of scrolling the list.
        preventStealing: true

        property point pressedAt
        property bool dragging: false
        property int anchorPosition: 0

        function bodyPoint(x, y) {
            return row.bodyItem ? mapToItem(row.bodyItem, x, y) : Qt.point(-1, -1)
        }
        function inBody(p) {
            return row.bodyItem && p.x >= 0 && p.y >= 0 && p.x < row.bodyItem.width && p.y < row.bodyItem.height
        }
        function linkAt(x, y) {
            const p = bodyPoint(x, y)
            return inBody(p) ? row.bodyItem.linkAt(p.x, p.y) : -1
        }

        onPressed: mouse => {
            if (mouse.button === Qt.RightButton) {
                const link = linkAt(mouse.x, mouse.y)
                row.menuRequested(mouse.x, mouse.y, row.menuDetails(link >= 0 ? row.bodyItem.linkUrl(link) : ""), false)
                return
            }
            row.clearSelectionRequested()
            if (!inBody(bodyPoint(mouse.x, mouse.y))) {
                // Beside the text a drag still scrolls the list.
                mouse.accepted = false
                return
            }
            pressedAt = Qt.point(mouse.x, mouse.y)
            dragging = false
        }
        onPositionChanged: mouse => {
            if (!(mouse.buttons & Qt.LeftButton))
                return
            if (!dragging) {
                const start = bodyPoint(pressedAt.x, pressedAt.y)
                if (Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) < Qt.styleHints.startDragDistance)
                    return
                dragging = true
                row.selectRequested()
                if (!row.bodyItem.richText)
                    return
                anchorPosition = row.bodyItem.richText.positionAt(start.x, start.y)
                row.focusFromPointer = true
                row.forceActiveFocus()
            }
            const p = bodyPoint(mouse.x, mouse.y)
            if (row.bodyItem && row.bodyItem.richText)
                row.bodyItem.richText.select(anchorPosition, row.bodyItem.richText.positionAt(p.x, p.y))
        }
        onReleased: mouse => {
            if (mouse.button !== Qt.LeftButton)
                return
            if (dragging) {
                dragging = false
                if (row.selectedText.length === 0)
                    row.clearSelectionRequested()
                return
            }
            const link = linkAt(mouse.x, mouse.y)
            if (link >= 0)
                row.bodyItem.richText.openLink(link)
        }
        onCanceled: dragging = false
    }

    Loader {
        id: content
        width: row.width
        sourceComponent: row.look === MessageRow.Phone ? phoneLook : paneLook
    }

    Component {
        id: phoneLook

        Item {
            readonly property MessageBody bodyItem: phoneBody

            implicitHeight: Math.max(56, column.implicitHeight + 16)

            Column {
                id: column
                anchors { left: parent.left; right: deleteButton.left; leftMargin: 16; rightMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 2
                PlainText {
                    objectName: "messageTitle"
                    Accessible.ignored: true
                    width: parent.width
                    // An author-less message shows only its time.
                    text: row.authorLabel === "" ? row.createdAt : row.authorLabel + "  ·  " + row.createdAt
                    font: Typography.bodySmall
                    color: Theme.onSurfaceVariant
                    elide: Text.ElideRight
                }
                MessageBody {
                    id: phoneBody
                    width: parent.width
                    source: row.body
                    font: Typography.bodyLarge
                    color: Theme.onSurface
                    matches: row.matches
                    selecting: row.selecting
                }
            }

            IconButton {
                id: deleteButton
                objectName: "deleteButton"
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                visible: row.own
                width: visible ? implicitWidth : 0
                iconName: "delete_outline"
                // No tooltip on this one; a screen reader still needs its name.
                Accessible.name: "Elimina messaggio"
                contentItem: Icon {
                    name: "delete_outline"
                    size: 20
                    color: Theme.onSurfaceVariant
                }
                onClicked: row.deleteClicked(row.messageId)
            }
        }
    }

    Component {
        id: paneLook

        Item {
            readonly property MessageBody bodyItem: paneBody
            readonly property int sideMargin: 16
            readonly property int indent: 52 // the avatar's 40 and the 12-pixel gap

            implicitHeight: (row.continuation ? 2 : 14) + column.implicitHeight + 2

            Loader {
                objectName: "rowAvatar"
                active: !row.continuation
                x: parent.sideMargin
                y: 14
                sourceComponent: DeskAvatar { name: row.authorName; size: 40 }
            }

            Column {
                id: column
                x: parent.sideMargin + parent.indent
                y: row.continuation ? 2 : 14
                width: parent.width - x - parent.sideMargin

                Row {
                    visible: !row.continuation
                    height: visible ? implicitHeight : 0

                    PlainText {
                        objectName: "authorLabel"
                        Accessible.ignored: true
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.authorLabel
                        font: Typography.make(15, Font.DemiBold)
                        color: Theme.onSurface
                    }
                    Item { width: 6; height: 1 }
                    PlainText {
                        objectName: "messageTime"
                        Accessible.ignored: true
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.createdAt
                        font: Typography.make(12, Font.Normal)
                        color: Desk.muted
                    }
                    Item { width: 8; height: 1; visible: deleteSign.visible }
                    T.AbstractButton {
                        id: deleteSign
                        objectName: "deleteMessage"
                        visible: row.own
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24
                        height: 22
                        hoverEnabled: true
                        // Reached with Tab, so the keyboard can delete too; a click leaves
                        // the keyboard where it was (in the composer).
                        focusPolicy: Qt.TabFocus
                        Accessible.name: "Elimina messaggio"
                        onClicked: row.deleteClicked(row.messageId)
                        contentItem: PlainText {
                            Accessible.ignored: true
                            text: "\u{1F5D1}"
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.family: "Noto Color Emoji"
                            font.pixelSize: 13
                        }
                        // The ink of a tap: a round tint while pressed, fainter while hovered.
                        background: Rectangle {
                            radius: height / 2
                            color: Theme.onSurface
                            opacity: deleteSign.pressed ? 0.16 : (deleteSign.hovered || deleteSign.visualFocus) ? 0.08 : 0
                            Behavior on opacity { NumberAnimation { duration: 100 } }

                            FocusRing {
                                controlRadius: parent.radius
                                visible: deleteSign.visualFocus
                            }
                        }
                    }
                }

                MessageBody {
                    id: paneBody
                    width: parent.width
                    source: row.body
                    font: Typography.make(15, Font.Normal)
                    color: Theme.onSurface
                    matches: row.matches
                    selecting: row.selecting
                }
            }
        }
    }
}
