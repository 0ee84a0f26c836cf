import QtQuick

Rectangle {
    width: 1100
    height: 720
    color: "#fef7ff"

    Text {
        anchors.centerIn: parent
        text: "Murvo"
        font.pixelSize: 22
        color: "#1d1b20"
    }
}
