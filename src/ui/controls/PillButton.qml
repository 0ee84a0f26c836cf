import QtQuick
import Murvo

// What the filled, outlined and text buttons share: a 40 px pill with a centred label, the
// hover/press tint and the keyboard focus ring. The three variants only pick colours. A screen
// reader reads it as a button named by its label.
ButtonBase {
    id: control

    // Colours of the enabled button; the disabled look is the same for every variant.
    property color containerColor: "transparent"
    property color labelColor: Theme.primary
    property color borderColor: "transparent"

    implicitWidth: Math.max(implicitBackgroundWidth,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 40
    leftPadding: 24
    rightPadding: 24
    topPadding: 0
    bottomPadding: 0
    font: Typography.labelLarge
    Accessible.name: text

    contentItem: PlainText {
        Accessible.ignored: true
        text: control.text
        font: control.font
        color: control.enabled ? control.labelColor : Theme.onSurface
        opacity: control.enabled ? 1 : 0.38
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: height / 2
        color: control.enabled ? control.containerColor
                               : (control.containerColor.a > 0
                                  ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)
                                  : "transparent")
        border.width: control.borderColor.a > 0 ? 1 : 0
        border.color: control.enabled ? control.borderColor
                                      : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)

        // State layer: the label colour laid thinly over the container.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.labelColor
            opacity: !control.enabled ? 0
                     : control.down ? 0.10
                     : control.visualFocus ? 0.10
                     : control.hovered ? 0.08 : 0
            Behavior on opacity { NumberAnimation { duration: 100 } }
        }

        FocusRing {
            controlRadius: parent.radius
            visible: control.visualFocus
        }
    }
}
