import QtQuick
import QtQuick.Templates as T
import Murvo

// An exposed drop-down menu: an outlined field that shows the chosen item, empty until one is
// chosen, with an arrow at its end; a tap opens the menu of items right under it. Items come
// from `model` through `textRole` and `valueRole`; `currentValue` is the chosen item's value
// and `activated` tells of a choice by the user.
T.ComboBox {
    id: control

    // Nothing is chosen for the user: an explicit -1 keeps the combo box from picking the
    // first item when the model fills.
    currentIndex: -1

    implicitWidth: 280
    implicitHeight: 56
    leftPadding: 16
    rightPadding: 48
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font: Typography.bodyLarge
    Accessible.name: displayText

    contentItem: PlainText {
        objectName: "dropDownText"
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
    }

    delegate: T.ItemDelegate {
        id: item
        required property int index
        required property var model

        objectName: "dropDownItem" + index
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 48
        leftPadding: 12
        rightPadding: 12
        hoverEnabled: true
        highlighted: control.highlightedIndex === index

        contentItem: PlainText {
            text: item.model[control.textRole]
            font: Typography.bodyLarge
            color: Theme.onSurface
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }

        background: Rectangle {
            color: Theme.onSurface
            opacity: item.pressed ? 0.10 : (item.highlighted || item.hovered) ? 0.08 : 0
        }
    }

    popup: T.Popup {
        objectName: "dropDownMenu"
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
