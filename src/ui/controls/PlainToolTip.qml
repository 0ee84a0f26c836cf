import QtQuick
import QtQuick.Templates as T
import Murvo

// The short label that names an icon-only control while the pointer rests on it. Declared
// inside the control; the popup itself is only made while it is wanted, so a long list of
// icon buttons costs nothing for it.
Loader {
    id: root

    property Item owner: parent
    property string text
    property int delay: 600

    active: text.length > 0 && owner !== null && (owner.hovered === true)

    sourceComponent: T.ToolTip {
        id: tip
        parent: root.owner
        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                 implicitContentHeight + topPadding + bottomPadding)
        x: (parent.width - width) / 2
        y: parent.height + 4
        delay: root.delay
        visible: true
        text: root.text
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
}
