import QtQuick
import QtQuick.Templates as T
import Murvo

// The composer field's context menu. On a misspelt word it starts with up to five suggestions
// (each writes itself over the word, one step of undo) and "Ignora"; the editing entries follow,
// with the toolkit's own English labels. It opens once the word's suggestions are in.
MenuPopup {
    id: menu

    required property T.TextArea textArea
    required property ComposerSpelling spelling

    property int wordStart: 0
    property int wordEnd: 0
    property string word
    property point opening
    // The entries of the word in front of the editing ones, made afresh at each opening.
    property int spellEntries: 0

    // Opens at (x, y) of the field, for the word at `position`.
    function openFor(position, x, y) {
        opening = Qt.point(x, y)
        spelling.inspect(position)
    }

    Connections {
        target: menu.spelling
        function onInspected(position, start, end, word, suggestions) {
            while (menu.spellEntries > 0) {
                menu.removeItem(menu.itemAt(0))
                menu.spellEntries--
            }
            menu.word = word
            menu.wordStart = start
            menu.wordEnd = end
            for (let i = 0; i < suggestions.length; ++i)
                menu.insertItem(menu.spellEntries++, suggestionEntry.createObject(null, { objectName: "spellSuggestion" + i, text: suggestions[i] }))
            if (word.length > 0) {
                menu.insertItem(menu.spellEntries++, ignoreEntry.createObject(null))
                menu.insertItem(menu.spellEntries++, divider.createObject(null))
            }
            menu.popup(menu.textArea, menu.opening.x, menu.openingY())
        }
    }

    // Below the point where there is room for the whole menu, else above it: a composer sits at
    // the foot of the window, and a menu pushed up over the word would hide what it is about.
    function openingY() {
        let height = topPadding + bottomPadding
        for (let i = 0; i < count; ++i)
            height += itemAt(i).implicitHeight
        const inWindow = textArea.mapToItem(null, opening.x, opening.y)
        const roomBelow = textArea.Window.height - bottomMargin - inWindow.y
        return height > roomBelow && inWindow.y - topMargin >= height ? opening.y - height : opening.y
    }

    // The keyboard goes back where the user was typing.
    onClosed: textArea.forceActiveFocus()

    Component {
        id: suggestionEntry
        MenuEntry {
            onTriggered: menu.spelling.replace(menu.wordStart, menu.wordEnd, menu.word, text)
        }
    }
    Component {
        id: ignoreEntry
        MenuEntry {
            objectName: "spellIgnore"
            text: "Ignora"
            onTriggered: menu.spelling.ignore(menu.word)
        }
    }
    Component {
        id: divider
        MenuDivider {}
    }

    MenuEntry {
        objectName: "editCut"
        text: "Cut"
        enabled: menu.textArea.selectedText.length > 0
        onTriggered: menu.textArea.cut()
    }
    MenuEntry {
        objectName: "editCopy"
        text: "Copy"
        enabled: menu.textArea.selectedText.length > 0
        onTriggered: menu.textArea.copy()
    }
    MenuEntry {
        objectName: "editPaste"
        text: "Paste"
        enabled: menu.textArea.canPaste
        onTriggered: menu.textArea.paste()
    }
    MenuEntry {
        objectName: "editSelectAll"
        text: "Select All"
        enabled: menu.textArea.length > 0
        onTriggered: menu.textArea.selectAll()
    }
}
