import QtQuick
import QtQuick.Templates as T
import Murvo

// An exposed drop-down menu: an outlined field that shows the chosen item, empty until one is
// chosen, with an arrow at its end; a tap opens the menu of items right under it. Items come
// from `model` through `textRole` and `valueRole`; `currentValue` is the chosen item's value
// and `activated` tells of a choice by the user.
//
// From the keyboard: Tab reaches it (focus ring), Space or Enter opens the menu, the arrows move
// through the items (the ring marks the one Enter would choose), Enter chooses, Esc closes the
// menu without a choice. A screen reader hears a combo box named by `label` (the field shows no
// label of its own, so the owner says here what is chosen) with the chosen item as its
// description; its menu is named as the field is, and each item is a list item named by its
// text.
T.ComboBox {
    id: control

    // Nothing is chosen for the user: an explicit -1 keeps the combo box from picking the
    // first item when the model fills.
    currentIndex: -1

    // What is being chosen, for screen readers.
    property string label
    // The arrows moved the highlight since the menu opened: the ring follows it, the pointer's
    // hover does not show it.
    property bool keyboardHighlight: false

    implicitWidth: 280
    implicitHeight: 56
    leftPadding: 16
    rightPadding: 48
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font: Typography.bodyLarge
    Accessible.name: label.length > 0 ? label : displayText
    Accessible.description: label.length > 0 ? displayText : ""

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Up || event.key === Qt.Key_Down
                || event.key === Qt.Key_Home || event.key === Qt.Key_End
                || event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown)
            keyboardHighlight = true
        event.accepted = false
    }

    contentItem: PlainText {
        objectName: "dropDownText"
        Accessible.ignored: true
        text: control.displayText
        font: control.font
        color: control.enabled ? Theme.onSurface : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.38)
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: Icon {
        x: control.width - width - 12
        y: (control.height - height) / 2
        name: control.popup.visible ? "arrow_drop_up" : "arrow_drop_down"
        color: control.enabled ? Theme.onSurfaceVariant : Theme.onSurface
        opacity: control.enabled ? 1 : 0.38
    }

    background: Rectangle {
        implicitWidth: 280
        implicitHeight: 56
        radius: 4
        color: "transparent"
        border.width: control.activeFocus || control.popup.visible ? 2 : 1
        border.color: !control.enabled ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)
                      : control.activeFocus || control.popup.visible ? Theme.primary
                      : control.hovered ? Theme.onSurface
                      : Theme.outline

        FocusRing {
            controlRadius: parent.radius
            visible: control.visualFocus && !control.popup.visible
        }
    }

    delegate: T.ItemDelegate {
        id: item
        required property int index
        required property var model

        objectName: "dropDownItem" + index
        text: model[control.textRole]
        Accessible.name: text
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 48
        leftPadding: 12
        rightPadding: 12
        hoverEnabled: true
        highlighted: control.highlightedIndex === index

        onHoveredChanged: if (hovered) control.keyboardHighlight = false

        contentItem: PlainText {
            Accessible.ignored: true
            text: item.text
            font: Typography.bodyLarge
            color: Theme.onSurface
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }

        background: Item {
            Rectangle {
                anchors.fill: parent
                color: Theme.onSurface
                opacity: item.pressed ? 0.10 : (item.highlighted || item.hovered) ? 0.08 : 0
            }
            FocusRing {
                objectName: "dropDownItemRing"
                inside: true
                visible: item.highlighted && control.keyboardHighlight
            }
        }
    }

    popup: T.Popup {
        objectName: "dropDownMenu"
        onAboutToShow: control.keyboardHighlight = false
        // The menu is named as the field is (a popup takes no Accessible of its own: its item
        // does, with the role Qt gives every popup).
        Component.onCompleted: contentItem.parent.Accessible.name = Qt.binding(() => control.Accessible.name)
        y: control.height + 4
        width: control.width
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 320)
        topPadding: 8
        bottomPadding: 8
        leftPadding: 0
        rightPadding: 0

        contentItem: ListView {
            implicitHeight: contentHeight
            clip: true
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
        }

        background: Rectangle {
            radius: 4
            color: Theme.surfaceContainer
        }
    }
}
