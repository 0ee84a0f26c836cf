import QtQuick
import QtQuick.Templates as T
import Murvo

// Find in the conversation a view shows, above its messages: Ctrl+F opens it with the keyboard
// in its field, "2 di 7" counts the matches (the newest is the first), the arrows, Enter / F3
// and Shift+Enter / Shift+F3 go to the next older / newer match, round at either end. Past the
// oldest loaded message it offers "Cerca nei messaggi precedenti", which loads the previous
// page once and searches there. Esc or the close button closes it and the keyboard goes back
// to the composer (`closed`). The list highlights the matches (MessageList.finder).
Rectangle {
    id: bar

    required property MessageFeed feed
    // The owner's view is the one in sight: only then do its keys listen.
    property bool active: true
    property bool open: false
    readonly property alias finder: finder

    signal closed()

    // What the field holds while the bar is open.
    property string query

    function show() {
        open = true
        content.item.focusField()
    }
    function close() {
        open = false
        query = ""
        closed()
    }

    // Esc anywhere in the bar (the field, its buttons) closes it.
    Keys.onEscapePressed: event => {
        bar.close()
        event.accepted = true
    }

    objectName: "findBar"
    visible: open
    implicitHeight: content.implicitHeight
    height: open ? implicitHeight : 0
    color: Theme.surfaceContainer

    ConversationFind {
        id: finder
        feed: bar.feed
        query: bar.open ? bar.query : ""
    }

    Shortcut {
        sequence: StandardKey.Find
        enabled: bar.active
        onActivated: bar.show()
    }
    Shortcut {
        sequence: "F3"
        enabled: bar.active && bar.open
        onActivated: finder.next()
    }
    Shortcut {
        sequence: "Shift+F3"
        enabled: bar.active && bar.open
        onActivated: finder.previous()
    }

    // The bar's controls are made when it first opens, and go when it closes.
    Loader {
        id: content
        width: parent.width
        active: bar.open
        sourceComponent: barContent
    }

    Component {
        id: barContent

        Column {
            id: column
            width: parent.width

            function focusField() {
                field.forceActiveFocus(Qt.ShortcutFocusReason)
                field.selectAll()
            }

            Item {
                width: parent.width
                height: 48

                Icon {
                    id: searchIcon
                    anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                    name: "search"
                    size: 20
                    color: Theme.onSurfaceVariant
                }

                T.TextField {
                    id: field
                    objectName: "findField"
                    anchors { left: searchIcon.right; leftMargin: 8; right: countText.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    height: 36
                    verticalAlignment: TextInput.AlignVCenter
                    font: Typography.bodyLarge
                    color: Theme.onSurface
                    selectionColor: Theme.primary
                    selectedTextColor: Theme.onPrimary
                    placeholderText: "Cerca nella conversazione"
                    onTextChanged: bar.query = text
                    Accessible.name: placeholderText
                    cursorDelegate: Rectangle {
                        width: 2
                        color: Theme.primary
                        visible: field.cursorVisible && field.selectionStart === field.selectionEnd
                    }
                    PlainText {
                        Accessible.ignored: true
                        anchors.verticalCenter: parent.verticalCenter
                        visible: field.text.length === 0
                        text: field.placeholderText
                        font: field.font
                        color: Theme.onSurfaceVariant
                    }
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                            if (event.modifiers & Qt.ShiftModifier)
                                finder.previous()
                            else
                                finder.next()
                            event.accepted = true
                        }
                    }
                }

                PlainText {
                    id: countText
                    objectName: "findCount"
                    anchors { right: olderMatch.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
                    visible: field.text.length > 0
                    text: finder.position + " di " + finder.count
                    font: Typography.bodyMedium
                    color: Theme.onSurfaceVariant
                }

                IconButton {
                    id: olderMatch
                    objectName: "findOlder"
                    anchors { right: newerMatch.left; verticalCenter: parent.verticalCenter }
                    iconName: "keyboard_arrow_up"
                    toolTip: "Risultato più vecchio"
                    enabled: finder.count > 0
                    focusPolicy: Qt.TabFocus
                    onClicked: finder.next()
                }
                IconButton {
                    id: newerMatch
                    objectName: "findNewer"
                    anchors { right: closeButton.left; verticalCenter: parent.verticalCenter }
                    iconName: "keyboard_arrow_down"
                    toolTip: "Risultato più recente"
                    enabled: finder.count > 0
                    focusPolicy: Qt.TabFocus
                    onClicked: finder.previous()
                }
                IconButton {
                    id: closeButton
                    objectName: "findClose"
                    anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                    iconName: "close"
                    toolTip: "Chiudi ricerca"
                    focusPolicy: Qt.TabFocus
                    onClicked: bar.close()
                }
            }

            TextButton {
                objectName: "searchOlderButton"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: finder.passedOldest && !finder.searchingOlder && field.text.length > 0
                height: visible ? implicitHeight : 0
                text: "Cerca nei messaggi precedenti"
                onClicked: finder.searchOlder()
            }
        }
    }
}
