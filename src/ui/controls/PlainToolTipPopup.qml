import QtQuick
import QtQuick.Templates as T
import Murvo

// The popup a PlainToolTip shows under its control.
T.ToolTip {
    id: tip

    // The PlainToolTip that made it: the control, the text and the delay.
    required property Item host

    parent: host.owner
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    x: (parent.width - width) / 2
    y: parent.height + 4
    delay: host.delay
    visible: true
    text: host.text
    padding: 8
    topPadding: 4
    bottomPadding: 4
    margins: 8
    closePolicy: T.Popup.NoAutoClose

    contentItem: PlainText {
        text: tip.text
        font: Typography.bodySmall
        color: Theme.inverseOnSurface
    }
    background: Rectangle {
        implicitHeight: 24
        radius: 4
        color: Theme.inverseSurface
    }
}
