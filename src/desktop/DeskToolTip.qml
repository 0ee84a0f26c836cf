import QtQuick
import QtQuick.Templates as T
import Murvo

// The short label of an icon button of the desktop views, shown above it while hovered.
T.ToolTip {
    id: tip

    property bool shown: false

    visible: shown && text.length > 0
    delay: 500
    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 6
    padding: 6
    leftPadding: 8
    rightPadding: 8
    closePolicy: T.Popup.NoAutoClose

    contentItem: PlainText {
        text: tip.text
        font: Typography.bodySmall
        color: Theme.inverseOnSurface
    }
    background: Rectangle {
        radius: 4
        color: Theme.inverseSurface
    }
}
