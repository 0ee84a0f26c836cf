import QtQuick
import Murvo

// One message on the phone screens: author and time over the body, and a delete button on
// the user's own messages. Rows have no tap action.
Item {
    id: row

    required property var messageId
    required property string body
    required property string createdAt
    required property string authorLabel
    required property bool own

    signal deleteClicked(var id)

    implicitHeight: Math.max(56, column.implicitHeight + 16)

    Column {
        id: column
        anchors { left: parent.left; right: deleteButton.left; leftMargin: 16; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 2
        PlainText {
            objectName: "messageTitle"
            width: parent.width
            // An author-less message shows only its time.
            text: row.authorLabel === "" ? row.createdAt : row.authorLabel + "  ·  " + row.createdAt
            font: Typography.bodySmall
            color: Theme.onSurfaceVariant
            elide: Text.ElideRight
        }
        PlainText {
            objectName: "messageBody"
            width: parent.width
            text: row.body
            wrapMode: Text.Wrap
            font: Typography.bodyLarge
            color: Theme.onSurface
        }
    }

    IconButton {
        id: deleteButton
        objectName: "deleteButton"
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        visible: row.own
        width: visible ? implicitWidth : 0
        iconName: "delete_outline"
        contentItem: Icon {
            name: "delete_outline"
            size: 20
            color: Theme.onSurfaceVariant
        }
        onClicked: row.deleteClicked(row.messageId)
    }
}
