import QtQuick
import Murvo

// A short message at the bottom of the window that goes away by itself. The owner anchors it
// and calls show(text); a new message replaces the current one and starts its time again.
Rectangle {
    id: root

    property int timeout: 4000
    // Long messages wrap instead of growing the bar past this width.
    property real maximumWidth: 560

    function show(message) {
        messageText.text = message
        shown = true
        hideTimer.restart()
    }

    property bool shown: false

    implicitWidth: Math.min(messageText.implicitWidth + 32, maximumWidth)
    implicitHeight: Math.max(48, messageText.implicitHeight + 28)
    radius: 4
    color: Theme.inverseSurface
    opacity: shown ? 1 : 0
    visible: opacity > 0

    // Read out as it appears, like any alert; a message that has gone is not read any more.
    Accessible.role: Accessible.AlertMessage
    Accessible.name: messageText.text
    Accessible.ignored: !shown

    Behavior on opacity { NumberAnimation { duration: 150 } }

    PlainText {
        id: messageText
        objectName: "snackbarText"
        // Read as the alert's name.
        Accessible.ignored: true
        x: 16
        width: root.width - 32
        anchors.verticalCenter: parent.verticalCenter
        wrapMode: Text.Wrap
        font: Typography.bodyMedium
        color: Theme.inverseOnSurface
    }

    Timer {
        id: hideTimer
        interval: root.timeout
        onTriggered: root.shown = false
    }
}
