import QtQuick
import QtQuick.Templates as T
import Murvo

// One row of a list: something at the start (an avatar), a title with an optional one-line
// subtitle, and controls at the end. An emphasized row (something unread) has its title in
// bold, and a row may carry a count badge at its end, whose meaning `badgeName` adds to what a
// reader hears. A tap anywhere but on the trailing controls emits clicked(); a tile that opens
// nothing sets `interactive` off and shows no hover or press.
// A screen reader meets the row as one list item, "title, subtitle": its texts and its avatar
// are not read on their own, while each trailing control stays a control of its own. An
// interactive tile takes the keyboard's focus (with the focus ring) and opens with Enter,
// Return or Space.
T.ItemDelegate {
    id: control

    property string title
    property string subtitle
    property bool interactive: true
    property bool emphasized: false
    property string badge
    property string badgeName
    default property alias trailing: trailingRow.data
    property alias leading: leadingBox.data

    readonly property bool twoLine: subtitle.length > 0

    implicitWidth: 360
    implicitHeight: twoLine ? 72 : 56
    width: ListView.view ? ListView.view.width : implicitWidth
    leftPadding: 16
    rightPadding: trailingRow.children.length > 0 ? 8 : 24
    hoverEnabled: interactive
    focusPolicy: interactive ? Qt.StrongFocus : Qt.NoFocus
    Accessible.name: (twoLine ? title + ", " + subtitle : title) + (badgeName.length > 0 ? ", " + badgeName : "")
    // A reader offers "press" on buttons only; a tile that opens something says so itself.
    Component.onCompleted: {
        if (interactive)
            Accessible.pressAction.connect(() => { if (enabled) clicked() })
    }

    Keys.forwardTo: [enterKeyPress]

    contentItem: Item {
        Row {
            id: leadingBox
            anchors.verticalCenter: parent.verticalCenter
            // What leads the row (an avatar, an icon) is decoration that hides itself from
            // a screen reader: the row's name says who it is.
            visible: children.length > 0
        }

        Column {
            id: texts
            anchors.left: leadingBox.visible ? leadingBox.right : parent.left
            anchors.leftMargin: leadingBox.visible ? 16 : 0
            anchors.right: badgeBox.visible ? badgeBox.left : trailingRow.left
            anchors.rightMargin: badgeBox.visible || trailingRow.children.length > 0 ? 8 : 0
            anchors.verticalCenter: parent.verticalCenter

            PlainText {
                objectName: "tileTitle"
                Accessible.ignored: true
                width: parent.width
                text: control.title
                font: control.emphasized ? Typography.make(16, Font.Bold) : Typography.bodyLarge
                color: Theme.onSurface
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            PlainText {
                objectName: "tileSubtitle"
                Accessible.ignored: true
                width: parent.width
                visible: control.twoLine
                text: control.subtitle
                font: Typography.bodyMedium
                color: Theme.onSurfaceVariant
                elide: Text.ElideRight
                maximumLineCount: 1
                // A preview may hold line breaks; the tile shows its first line's worth only.
                wrapMode: Text.NoWrap
            }
        }

        Badge {
            id: badgeBox
            objectName: "tileBadge"
            anchors.right: trailingRow.left
            anchors.rightMargin: trailingRow.children.length > 0 ? 8 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: control.badge
        }

        Row {
            id: trailingRow
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
        }
    }

    background: Item {
        // Here rather than in the tile itself, whose children become its trailing controls.
        EnterKeyPress {
            id: enterKeyPress
            button: control
            pressable: control.interactive
        }

        Rectangle {
            anchors.fill: parent
            color: Theme.onSurface
            opacity: !control.interactive ? 0
                     : control.pressed ? 0.10
                     : (control.hovered || control.visualFocus) ? 0.08 : 0
            Behavior on opacity { NumberAnimation { duration: 100 } }
        }

        FocusRing {
            objectName: "tileFocusRing"
            inside: true
            controlRadius: 4
            visible: control.visualFocus
        }
    }
}
