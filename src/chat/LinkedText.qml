import QtQuick
import Murvo

// The one component that draws text with links: a read-only text whose document is filled with
// the text as plain text (TextMarks), so that whatever it holds is shown character for
// character, and only the ranges found in it look different: the http(s) and www. addresses
// typed in it, in the link colour, and what a search found. Every other label is PlainText;
// the lint of the plain-text rule knows this one exception.
//
// The text takes no pointer input: selecting and clicking are left to the owner, which knows
// where a gesture started (a message row turns into this only while it needs to); this draws,
// selects when told and answers where the links are. Each link is also an item of its own that
// Tab reaches and Enter opens, which a screen reader reads as a link named by its address.
Item {
    id: root

    // The text, exactly as written.
    property string source
    property var matches: []
    // The link under the pointer (underlined, with its tooltip), or -1.
    property int hoveredLink: -1
    property alias font: edit.font
    property alias color: edit.color
    property alias wrapMode: edit.wrapMode
    readonly property alias marks: marks
    readonly property alias selectionStart: edit.selectionStart
    readonly property alias selectionEnd: edit.selectionEnd
    // What is shown, as the text item holds it.
    readonly property alias text: edit.text

    implicitWidth: edit.implicitWidth
    implicitHeight: edit.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: source

    function openLink(link) {
        return MessageText.open(marks.linkUrl(link))
    }
    function positionAt(x, y) {
        return edit.positionAt(x, y)
    }
    function select(from, to) {
        edit.select(from, to)
    }
    function deselect() {
        edit.deselect()
    }

    // The link whose character is under a point of this item, or -1. positionAt answers the
    // nearest place between characters, also beside the end of a line: the point has to be on
    // the character itself.
    function linkAtPoint(x, y) {
        let position = edit.positionAt(x, y)
        if (x < edit.positionToRectangle(position).x && position > 0)
            position -= 1
        const at = edit.positionToRectangle(position)
        const after = edit.positionToRectangle(position + 1)
        if (y < at.y || y >= at.y + at.height)
            return -1
        if (after.y === at.y && (x < at.x || x > after.x))
            return -1
        return marks.linkAt(position)
    }

    // The pointer over a link underlines it and shows a hand; only the link's own characters
    // count. A handler, so that it learns of the pointer whatever lies above or below.
    HoverHandler {
        cursorShape: root.hoveredLink >= 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
        onPointChanged: root.hoveredLink = hovered ? root.linkAtPoint(point.position.x, point.position.y) : -1
        onHoveredChanged: if (!hovered) root.hoveredLink = -1
    }

    TextEdit {
        id: edit
        objectName: "linkedTextEdit"
        width: root.width
        // Drawn only: the owner handles the pointer, and the links below take the keyboard.
        enabled: false
        Accessible.ignored: true
        readOnly: true
        textFormat: TextEdit.PlainText
        selectByMouse: false
        persistentSelection: true
        selectionColor: Theme.primaryContainer
        selectedTextColor: Theme.onPrimaryContainer
    }

    TextMarks {
        id: marks
        document: edit.textDocument
        text: root.source
        matches: root.matches
        hoveredLink: root.hoveredLink
        linkColor: Theme.primary
        matchColor: Theme.secondaryContainer
        matchTextColor: Theme.onSecondaryContainer
        currentMatchColor: Theme.secondary
        currentMatchTextColor: Theme.onSecondary
    }

    Repeater {
        model: marks.linkCount

        delegate: Item {
            id: link

            required property int index
            readonly property string url: marks.linkUrl(index)
            readonly property bool hovered: root.hoveredLink === index
            // Where the link starts and ends; a link broken over lines is reached by its first
            // line.
            readonly property rect first: (edit.width, edit.contentHeight, edit.positionToRectangle(marks.linkStart(index)))
            readonly property rect last: (edit.width, edit.contentHeight, edit.positionToRectangle(marks.linkEnd(index)))

            objectName: "link"
            x: first.x
            y: first.y
            width: Math.max(1, last.y === first.y ? last.x - first.x : edit.width - first.x)
            height: first.height
            activeFocusOnTab: true
            Accessible.role: Accessible.Link
            Accessible.name: url
            Accessible.focusable: true
            Accessible.onPressAction: MessageText.open(url)
            Keys.onReturnPressed: MessageText.open(url)
            Keys.onEnterPressed: MessageText.open(url)

            FocusRing {
                controlRadius: 2
                visible: link.activeFocus
            }
            PlainToolTip {
                owner: link
                text: link.url
                delay: 400
            }
        }
    }
}
