import QtQuick
import Murvo

// The forms' error view: the message in a tinted box spanning the width of its column.
ErrorView {
    width: parent ? parent.width : implicitWidth
    tint: Qt.rgba(0.957, 0.263, 0.212, 0.12)
    radius: 8
    horizontalPadding: 12
    verticalPadding: 12
}
