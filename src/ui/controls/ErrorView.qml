import QtQuick
import Murvo

// Why something failed, where a screen tells it: a line, a tinted box, or the middle of an
// empty body with "Riprova" under it where the screen offers a retry. The screen places it and
// picks its look; the message wraps within its width. A screen reader hears it as an alert
// whenever it shows, named by its message (which is not read a second time); a heading and the
// retry button stay items of their own inside it.
Item {
    id: root

    property alias text: message.text
    property alias font: message.font
    property alias textColor: message.color
    property alias horizontalAlignment: message.horizontalAlignment
    property alias spacing: column.spacing
    // The box behind the message; none by default.
    property alias tint: box.color
    property alias radius: box.radius
    property real horizontalPadding: 0
    property real verticalPadding: 0
    // Above the message, for a failure that stops everything: a warning sign and a title.
    property string iconName
    property string heading
    // "Riprova" under the message; the screen says what it does.
    property bool retryable: false
    signal retry()

    // Puts the keyboard on "Riprova".
    function focusRetry() {
        retryButton.forceActiveFocus()
    }

    implicitWidth: column.implicitWidth + 2 * horizontalPadding
    implicitHeight: column.implicitHeight + 2 * verticalPadding

    Accessible.role: Accessible.AlertMessage
    Accessible.name: message.text

    Rectangle {
        id: box
        anchors.fill: parent
        color: "transparent"
    }

    Column {
        id: column
        x: root.horizontalPadding
        y: root.verticalPadding
        width: root.width - 2 * root.horizontalPadding

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.iconName !== ""
            name: root.iconName
            size: 56
            color: Theme.error
        }
        PlainText {
            width: parent.width
            visible: root.heading !== ""
            horizontalAlignment: Text.AlignHCenter
            text: root.heading
            font: Typography.titleLarge
            color: Theme.onSurface
        }
        PlainText {
            id: message
            objectName: "errorText"
            Accessible.ignored: true
            width: parent.width
            wrapMode: Text.Wrap
            font: Typography.bodyMedium
            color: Theme.onSurface
        }
        FilledButton {
            id: retryButton
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.retryable
            text: "Riprova"
            onClicked: root.retry()
        }
    }
}
