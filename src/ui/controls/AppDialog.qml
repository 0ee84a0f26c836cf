import QtQuick
import QtQuick.Templates as T
import Murvo

// A modal dialog: 28 px corners, a title, optional content, a text button that says no and a
// filled button that says yes. Only the filled button accepts; "Annulla", Escape and a tap
// outside all reject, so a caller acts on `accepted` alone.
T.Dialog {
    id: dialog

    property string confirmText
    property string cancelText: "Annulla"

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, Math.max(280, (parent ? parent.width : 400) - 48))
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    padding: 24
    topPadding: 16
    bottomPadding: 8

    implicitHeight: implicitHeaderHeight + implicitFooterHeight + topPadding + bottomPadding
                    + (contentItem ? contentItem.implicitHeight : 0)

    background: Rectangle {
        radius: 28
        color: Theme.surfaceContainerHigh
    }

    // Dark, not the light grey that a default overlay gives on a dark theme.
    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }

    header: PlainText {
        objectName: "dialogTitle"
        text: dialog.title
        visible: text.length > 0
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
        bottomPadding: 0
        wrapMode: Text.Wrap
        font: Typography.headlineSmall
        color: Theme.onSurface
    }

    footer: Item {
        implicitHeight: 76
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            TextButton {
                objectName: "dialogCancel"
                text: dialog.cancelText
                onClicked: dialog.reject()
            }
            FilledButton {
                objectName: "dialogConfirm"
                text: dialog.confirmText
                onClicked: dialog.accept()
            }
        }
    }
}
