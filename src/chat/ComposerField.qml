import QtQuick
import QtQuick.Templates as T
import Murvo

// The field of every composer, whatever its look: one to four lines (scrolling beyond), the
// hint while it is empty. The draft lives in the feed: the field only shows it and hands every
// edit back. Enter and the keypad's Enter send; with Shift either starts a new line; Tab moves
// on. Misspelt words are underlined with a wave; a right click, the Menu key or Shift+F10 opens
// the context menu with their suggestions and the editing entries. The look gives the
// paddings, the type and the colours.
Flickable {
    id: root

    required property MessageFeed feed
    property string hint
    property real minimumHeight: 0
    property real horizontalPadding: 0
    property real verticalPadding: 0
    property alias font: field.font
    property color caretColor: Theme.primary
    property color hintColor: Theme.onSurfaceVariant

    // The keyboard goes where the user can type.
    function focusField() {
        field.forceActiveFocus()
    }

    // One to four lines; beyond that the field scrolls. Measured from the laid-out text:
    // a templates text area has no implicit height of its own, and a laid-out line is a
    // little taller than the font's height.
    height: Math.max(minimumHeight,
                     field.topPadding + field.bottomPadding
                     + (field.lineCount > 4 ? field.contentHeight * 4 / field.lineCount
                                            : Math.max(field.contentHeight, fieldMetrics.height)))
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Connections {
        target: root.feed
        // Emptied after a send, an emoji added at the end: the caret goes where the change was.
        function onDraftChanged() {
            if (field.text !== root.feed.draft) {
                field.text = root.feed.draft
                field.cursorPosition = field.length
            }
        }
    }

    FontMetrics { id: fieldMetrics; font: field.font }

    ComposerSpelling {
        id: fieldSpelling
        document: field.textDocument
        caretPosition: field.activeFocus ? field.cursorPosition : -1
        color: Theme.error
    }

    // Made when first opened: most composers never open it.
    Loader {
        id: menuLoader
        active: false
        sourceComponent: ComposerMenu {
            objectName: "composerMenu"
            textArea: field
            spelling: fieldSpelling
        }
    }

    function openMenu(position, x, y) {
        menuLoader.active = true
        menuLoader.item.openFor(position, x, y)
    }

    T.TextArea.flickable: PlainTextArea {
        id: field
        objectName: "composerField"
        leftPadding: root.horizontalPadding
        rightPadding: root.horizontalPadding
        topPadding: root.verticalPadding
        bottomPadding: root.verticalPadding
        wrapMode: TextEdit.Wrap
        color: Theme.onSurface
        selectionColor: Theme.primary
        selectedTextColor: Theme.onPrimary
        background: null
        // The context menu takes the keyboard; what was selected stays so for its Cut and Copy.
        persistentSelection: true
        // The hint names the field for a screen reader, also once something is typed.
        Accessible.name: root.hint
        Component.onCompleted: text = root.feed.draft
        onTextChanged: if (root.feed.draft !== text) root.feed.draft = text
        // A steady caret: a blinking one would repaint an idle window twice a second.
        cursorDelegate: Rectangle {
            width: 2
            color: root.caretColor
            visible: field.cursorVisible && field.selectionStart === field.selectionEnd
        }
        Keys.onPressed: event => {
            if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                    && !(event.modifiers & Qt.ShiftModifier)) {
                event.accepted = true
                root.feed.send()
            } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                // A text area would type a tab; in a chat Tab moves on, as everywhere else.
                event.accepted = true
                const next = field.nextItemInFocusChain(event.key === Qt.Key_Tab)
                if (next)
                    next.forceActiveFocus(event.key === Qt.Key_Tab ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            } else if (event.key === Qt.Key_Menu
                       || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                event.accepted = true
                const caret = field.cursorRectangle
                root.openMenu(field.cursorPosition, caret.x, caret.y + caret.height)
            }
            // With Shift the field itself starts a new line.
        }

        // A right click on a word puts the caret there, unless it falls inside the selection,
        // which the menu's Cut and Copy then take.
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: eventPoint => {
                const at = eventPoint.position
                const position = field.positionAt(at.x, at.y)
                if (position < field.selectionStart || position > field.selectionEnd
                        || field.selectionStart === field.selectionEnd)
                    field.cursorPosition = position
                root.openMenu(position, at.x, at.y)
            }
        }

        SpellUnderlines {
            objectName: "spellUnderlines"
            x: field.leftPadding
            y: field.topPadding
            width: Math.max(0, field.width - field.leftPadding - field.rightPadding)
            // The wave hangs below the last line's baseline.
            height: field.contentHeight + 4
            document: field.textDocument
            // Nothing to draw is nothing in the scene.
            visible: count > 0
        }

        PlainText {
            objectName: "composerHint"
            Accessible.ignored: true
            visible: field.length === 0 && field.preeditText.length === 0
            x: field.leftPadding
            y: field.topPadding
            width: field.width - field.leftPadding - field.rightPadding
            text: root.hint
            elide: Text.ElideRight
            font: field.font
            color: root.hintColor
        }
    }
}
