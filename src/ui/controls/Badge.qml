import QtQuick
import Murvo

// A Material 3 large badge: a count on a pill in the error colour ("3", "50+"), 16 px high. It
// shows only while it has a text. What it says is decoration for a screen reader: the control it
// sits on names the count in its own name.
Rectangle {
    id: root

    property string text

    visible: text.length > 0
    implicitWidth: Math.max(16, label.implicitWidth + 8)
    implicitHeight: 16
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: Theme.error

    Accessible.ignored: true

    PlainText {
        id: label
        objectName: "badgeText"
        Accessible.ignored: true
        anchors.centerIn: parent
        text: root.text
        font: Typography.labelSmall
        color: Theme.onError
    }
}
