import QtQuick
import QtQuick.Templates as T
import Murvo

// One message of the chat pane. The first message of a run of one author is a header row
// (avatar, label, time, delete for the user's own); the rest of the run are continuation rows
// that show only the body, indented to line up under the body above.
Item {
    id: row

    required property int index
    required property var messageId
    required property string body
    required property string createdAt
    required property string authorName
    required property string authorLabel
    required property bool own
    required property bool continuation

    signal deleteRequested(var id)

    readonly property int sideMargin: 16
    readonly property int indent: 52 // the avatar's 40 and the 12-pixel gap

    objectName: continuation ? "continuationRow" : "headerRow"
    implicitHeight: (continuation ? 2 : 14) + content.implicitHeight + 2

    Loader {
        objectName: "rowAvatar"
        active: !row.continuation
        x: row.sideMargin
        y: 14
        sourceComponent: DeskAvatar { name: row.authorName; size: 40 }
    }

    Column {
        id: content
        x: row.sideMargin + row.indent
        y: row.continuation ? 2 : 14
        width: row.width - x - row.sideMargin

        Row {
            id: authorLine
            visible: !row.continuation
            height: visible ? implicitHeight : 0
            spacing: 0

            PlainText {
                objectName: "authorLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: row.authorLabel
                font: Typography.make(15, Font.DemiBold)
                color: Theme.onSurface
            }
            Item { width: 6; height: 1 }
            PlainText {
                objectName: "messageTime"
                text: row.createdAt
                font: Typography.make(12, Font.Normal)
                color: Desk.muted
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { width: 8; height: 1; visible: deleteControl.visible }
            T.AbstractButton {
                id: deleteControl
                objectName: "deleteMessage"
                visible: row.own
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 22
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                onClicked: row.deleteRequested(row.messageId)
                contentItem: PlainText {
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
                    opacity: deleteControl.pressed ? 0.16 : deleteControl.hovered ? 0.08 : 0
                    Behavior on opacity { NumberAnimation { duration: 100 } }
                }
            }
        }

        PlainText {
            objectName: "messageBody"
            width: parent.width
            text: row.body
            wrapMode: Text.Wrap
            font: Typography.make(15, Font.Normal)
            color: Theme.onSurface
        }
    }
}
