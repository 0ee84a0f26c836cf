import QtQuick
import Murvo

// The phone screens' composer: a field of one to four lines (scrolling beyond) bound to the
// feed's draft, and the send button. Enter sends; Shift+Enter starts a new line.
Rectangle {
    id: root

    required property MessageFeed feed

    color: Theme.surfaceContainer
    implicitHeight: Math.max(64, fieldBox.height + 16)

    Rectangle {
        id: fieldBox
        anchors { left: parent.left; right: sendButton.left; leftMargin: 12; rightMargin: 4; verticalCenter: parent.verticalCenter }
        radius: 24
        color: Theme.surfaceContainerHighest
        // One line up to four, then the field scrolls.
        height: Math.min(field.implicitHeight, field.lineHeight * 4 + field.topPadding + field.bottomPadding)

        Flickable {
            id: flick
            anchors.fill: parent
            contentHeight: field.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            PlainTextArea {
                id: field
                objectName: "composerField"
                readonly property real lineHeight: fontMetrics.height
                width: flick.width
                // The templates give a text area no size of its own.
                implicitHeight: Math.max(48, contentHeight + topPadding + bottomPadding)
                leftPadding: 16
                rightPadding: 16
                topPadding: 12
                bottomPadding: 12
                wrapMode: TextEdit.Wrap
                font: Typography.bodyLarge
                color: Theme.onSurface
                selectionColor: Theme.primary
                selectedTextColor: Theme.onPrimary
                cursorDelegate: Rectangle { width: 2; color: Theme.primary; visible: field.activeFocus }
                text: root.feed.draft
                onTextChanged: root.feed.draft = text
                onCursorRectangleChanged: {
                    if (cursorRectangle.y < flick.contentY)
                        flick.contentY = cursorRectangle.y
                    else if (cursorRectangle.y + cursorRectangle.height > flick.contentY + flick.height)
                        flick.contentY = cursorRectangle.y + cursorRectangle.height - flick.height + bottomPadding
                }
                Keys.onReturnPressed: event => {
                    if (event.modifiers & Qt.ShiftModifier)
                        event.accepted = false
                    else
                        root.feed.send()
                }
                Keys.onEnterPressed: event => root.feed.send()

                FontMetrics { id: fontMetrics; font: field.font }

                PlainText {
                    objectName: "composerHint"
                    x: field.leftPadding
                    y: field.topPadding
                    width: field.width - field.leftPadding - field.rightPadding
                    visible: field.length === 0 && field.preeditText.length === 0
                    text: "Scrivi un messaggio…"
                    font: field.font
                    color: Theme.onSurfaceVariant
                    elide: Text.ElideRight
                }
            }
        }
    }

    IconButton {
        id: sendButton
        objectName: "sendButton"
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        iconName: "send"
        iconColor: Theme.primary
        toolTip: "Invia"
        // Reached with Tab, but a click leaves the keyboard in the field for the next message.
        focusPolicy: Qt.TabFocus
        enabled: !root.feed.sending
        onClicked: root.feed.send()
    }
}
