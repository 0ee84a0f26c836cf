import QtQuick
import QtQuick.Templates as T
import Murvo

// The context menu of a message row: "Copia" (what is selected in the row), "Copia testo" (the
// whole body), "Copia link" (the link it was opened on, else the message's first) and, on a
// row that shows a delete sign, "Elimina", which does what the sign does. Opened with the right
// button or from the keyboard on a focused row; the arrows move through it, Enter chooses, Esc
// closes it. One menu serves the whole list.
T.Menu {
    id: menu

    property string selectedText
    property string bodyText
    property string linkUrl
    property bool canDelete: false
    property var messageId

    signal deleteRequested(var messageId)

    // Opened at a point of `row`, for its message; from the keyboard the first entry is
    // highlighted, so Enter chooses it at once.
    function openFor(row, x, y, details, fromKeyboard) {
        selectedText = details.selectedText
        bodyText = details.body
        linkUrl = details.link
        canDelete = details.canDelete
        messageId = details.messageId
        popup(row, x, y)
        if (fromKeyboard) {
            for (let i = 0; i < count; ++i) {
                if (itemAt(i).enabled) {
                    currentIndex = i
                    break
                }
            }
        }
    }

    objectName: "messageMenu"
    implicitWidth: 220
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    topPadding: 8
    bottomPadding: 8
    margins: 8
    modal: false

    component Entry: T.MenuItem {
        id: entry

        property bool shown: true

        visible: shown
        enabled: shown
        width: menu.availableWidth
        implicitHeight: shown ? 48 : 0
        leftPadding: 12
        rightPadding: 12
        hoverEnabled: true
        Accessible.name: text

        contentItem: PlainText {
            Accessible.ignored: true
            text: entry.text
            font: Typography.bodyLarge
            color: Theme.onSurface
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Item {
            Rectangle {
                anchors.fill: parent
                color: Theme.onSurface
                opacity: entry.pressed ? 0.10 : (entry.highlighted || entry.hovered) ? 0.08 : 0
            }
            FocusRing {
                inside: true
                visible: entry.highlighted && entry.visualFocus
            }
        }
    }

    Entry {
        objectName: "menuCopySelection"
        text: "Copia"
        shown: menu.selectedText.length > 0
        onTriggered: MessageText.copy(menu.selectedText)
    }
    Entry {
        objectName: "menuCopyText"
        text: "Copia testo"
        onTriggered: MessageText.copy(menu.bodyText)
    }
    Entry {
        objectName: "menuCopyLink"
        text: "Copia link"
        shown: menu.linkUrl.length > 0
        onTriggered: MessageText.copy(menu.linkUrl)
    }
    Entry {
        objectName: "menuDelete"
        text: "Elimina"
        shown: menu.canDelete
        onTriggered: menu.deleteRequested(menu.messageId)
    }

    // A column rather than the usual list: it lays out again at once when entries show or hide
    // for the row the menu is opened on.
    contentItem: Column {
        Repeater {
            model: menu.contentModel
        }
    }

    background: Rectangle {
        implicitWidth: 220
        radius: 4
        color: Theme.surfaceContainer
    }
}
