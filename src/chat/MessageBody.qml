import QtQuick
import Murvo

// The text of a message in its row. An ordinary row shows it as this PlainText; only a row that
// needs more (links in it, matches of a search, or a selection being made) draws it with
// LinkedText instead, so a long list costs no text documents for the rows that are just read.
PlainText {
    id: body

    // The message's text, exactly as written.
    property string source
    // What a search found in this text: {start, length, current} each.
    property var matches: []
    // The row holds the list's selection.
    property bool selecting: false

    readonly property bool hasLinks: MessageText.hasLinks(source)
    readonly property bool rich: hasLinks || selecting || matches.length > 0
    readonly property LinkedText richText: rich ? loader.item : null
    readonly property string selectedText: richText ? richText.marks.textBetween(richText.selectionStart, richText.selectionEnd) : ""
    // The link under the pointer, or -1.
    readonly property int hoveredLink: richText ? richText.hoveredLink : -1

    // The link under a point of this item, or -1.
    function linkAt(x, y) {
        return richText ? richText.linkAtPoint(x, y) : -1
    }
    function linkUrl(link) {
        return richText ? richText.marks.linkUrl(link) : ""
    }

    objectName: rich ? "" : "messageBody"
    Accessible.ignored: true
    text: rich ? "" : source
    wrapMode: Text.Wrap
    height: richText ? richText.implicitHeight : implicitHeight

    Loader {
        id: loader
        active: body.rich
        width: parent.width
        sourceComponent: LinkedText {
            objectName: "messageBody"
            Accessible.ignored: true
            width: body.width
            source: body.source
            wrapMode: TextEdit.Wrap
            font: body.font
            color: body.color
            matches: body.matches
        }
    }
}
