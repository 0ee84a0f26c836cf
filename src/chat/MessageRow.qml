import QtQuick
import QtQuick.Templates as T
import Murvo

// One message, in either look of the app. Rows have no tap action.
//  - Phone: a list tile, author and time over the body, and a delete button on the user's own
//    messages.
//  - Pane: the first message of a run of one author is a header row (avatar, label, time, a
//    delete sign for the user's own); the rest of the run are continuation rows that show only
//    the body, indented to line up under the body above.
Item {
    id: row

    enum Look { Phone, Pane }

    required property int index
    required property var messageId
    required property string body
    required property string createdAt
    required property string authorName
    required property string authorLabel
    required property bool own
    required property bool continuation

    property int look: MessageRow.Phone

    signal deleteClicked(var id)

    objectName: look === MessageRow.Phone ? "messageRow" : continuation ? "continuationRow" : "headerRow"
    implicitHeight: content.implicitHeight

    // A screen reader reads the row as one item, author, time and body, whatever the look
    // shows of them (a continuation row shows only the body); the texts inside are not read
    // again on their own. The parts stay plain text: the name is never interpreted.
    Accessible.role: Accessible.ListItem
    Accessible.name: [authorLabel, createdAt, body].filter(part => part.length > 0).join(", ")

    Loader {
        id: content
        width: row.width
        sourceComponent: row.look === MessageRow.Phone ? phoneLook : paneLook
    }

    Component {
        id: phoneLook

        Item {
            implicitHeight: Math.max(56, column.implicitHeight + 16)

            Column {
                id: column
                anchors { left: parent.left; right: deleteButton.left; leftMargin: 16; rightMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 2
                PlainText {
                    objectName: "messageTitle"
                    Accessible.ignored: true
                    width: parent.width
                    // An author-less message shows only its time.
                    text: row.authorLabel === "" ? row.createdAt : row.authorLabel + "  ·  " + row.createdAt
                    font: Typography.bodySmall
                    color: Theme.onSurfaceVariant
                    elide: Text.ElideRight
                }
                PlainText {
                    objectName: "messageBody"
                    Accessible.ignored: true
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
                // No tooltip on this one; a screen reader still needs its name.
                Accessible.name: "Elimina messaggio"
                contentItem: Icon {
                    name: "delete_outline"
                    size: 20
                    color: Theme.onSurfaceVariant
                }
                onClicked: row.deleteClicked(row.messageId)
            }
        }
    }

    Component {
        id: paneLook

        Item {
            readonly property int sideMargin: 16
            readonly property int indent: 52 // the avatar's 40 and the 12-pixel gap

            implicitHeight: (row.continuation ? 2 : 14) + column.implicitHeight + 2

            Loader {
                objectName: "rowAvatar"
                active: !row.continuation
                x: parent.sideMargin
                y: 14
                sourceComponent: DeskAvatar { name: row.authorName; size: 40 }
            }

            Column {
                id: column
                x: parent.sideMargin + parent.indent
                y: row.continuation ? 2 : 14
                width: parent.width - x - parent.sideMargin

                Row {
                    visible: !row.continuation
                    height: visible ? implicitHeight : 0

                    PlainText {
                        objectName: "authorLabel"
                        Accessible.ignored: true
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.authorLabel
                        font: Typography.make(15, Font.DemiBold)
                        color: Theme.onSurface
                    }
                    Item { width: 6; height: 1 }
                    PlainText {
                        objectName: "messageTime"
                        Accessible.ignored: true
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.createdAt
                        font: Typography.make(12, Font.Normal)
                        color: Desk.muted
                    }
                    Item { width: 8; height: 1; visible: deleteSign.visible }
                    T.AbstractButton {
                        id: deleteSign
                        objectName: "deleteMessage"
                        visible: row.own
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24
                        height: 22
                        hoverEnabled: true
                        // Reached with Tab, so the keyboard can delete too; a click leaves
                        // the keyboard where it was (in the composer).
                        focusPolicy: Qt.TabFocus
                        Accessible.name: "Elimina messaggio"
                        onClicked: row.deleteClicked(row.messageId)
                        contentItem: PlainText {
                            Accessible.ignored: true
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
                            opacity: deleteSign.pressed ? 0.16 : (deleteSign.hovered || deleteSign.visualFocus) ? 0.08 : 0
                            Behavior on opacity { NumberAnimation { duration: 100 } }

                            FocusRing {
                                controlRadius: parent.radius
                                visible: deleteSign.visualFocus
                            }
                        }
                    }
                }

                PlainText {
                    objectName: "messageBody"
                    Accessible.ignored: true
                    width: parent.width
                    text: row.body
                    wrapMode: Text.Wrap
                    font: Typography.make(15, Font.Normal)
                    color: Theme.onSurface
                }
            }
        }
    }
}
