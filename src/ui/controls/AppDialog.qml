import QtQuick
import QtQuick.Templates as T
import Murvo

// A modal dialog: 28 px corners, a title, optional content, a text button that says no and a
// filled button that says yes. Only the filled button accepts; "Annulla", Escape and a tap
// outside all reject, so a caller acts on `accepted` alone.
//
// From the keyboard: the first text field of the content has the focus as the dialog opens, so
// the user types at once; Enter or Return accepts, as the filled button would, unless the focus
// is on "Annulla", which then answers no; Escape rejects. A dialog whose Enter must not close it
// (the new-message dialogs: Enter in their field is meant to do nothing) sets `enterAccepts`
// off; Enter then only presses a button that has the focus. Tab and Shift+Tab go round the dialog's own controls only while it is open. A screen
// reader meets a dialog named by its title.
T.Dialog {
    id: dialog

    property string confirmText
    property string cancelText: "Annulla"
    property bool enterAccepts: true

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

    // The first item of the content that takes typed text, depth first, or null.
    function firstField(item) {
        if (!item || !item.visible || !item.enabled)
            return null
        if (item.activeFocusOnTab && item.echoMode !== undefined)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = firstField(item.children[i])
            if (found)
                return found
        }
        return null
    }

    onOpened: {
        const field = firstField(contentItem)
        if (field)
            field.forceActiveFocus(Qt.PopupFocusReason)
    }

    background: Rectangle {
        radius: 28
        color: Theme.surfaceContainerHigh
    }

    // Dark, not the light grey that a default overlay gives on a dark theme.
    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }

    header: PlainText {
        objectName: "dialogTitle"
        // The dialog itself is named by the title.
        Accessible.ignored: true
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
        id: footerBox
        implicitHeight: 76

        // Enter answers through the filled button wherever the keyboard is in the dialog, the
        // text field included; a focused "Annulla" answers no.
        Shortcut {
            sequences: ["Return", "Enter"]
            enabled: dialog.opened && dialog.enterAccepts
            onActivated: {
                if (footerBox.Window.activeFocusItem === cancelButton)
                    dialog.reject()
                else
                    dialog.accept()
            }
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            TextButton {
                id: cancelButton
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
