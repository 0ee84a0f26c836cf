import QtQuick
import QtQuick.Templates as T
import Murvo

// The short label of an icon button of the desktop views, shown above it while hovered.
T.ToolTip {
    id: tip

    property bool shown: false

    // The templates give a popup no size of its own: without these the box behind the label
    // is empty and the label floats over whatever lies above the button.
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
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
