import QtQuick
import Murvo

// The composer's send button, in either look: sends the feed's draft, and waits while a send
// is on its way. Reached with Tab, but a click leaves the keyboard in the field for the next
// message.
IconButton {
    required property MessageFeed feed

    objectName: "sendButton"
    iconName: "send"
    toolTip: "Invia"
    focusPolicy: Qt.TabFocus
    enabled: !feed.sending
    onClicked: feed.send()
}
