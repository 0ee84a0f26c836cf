import QtQuick
import Murvo

// The bar on top of a screen: an optional back arrow, the title, then the screen's own actions
// (IconButtons or TextButtons declared as children) at the end. The back arrow keeps the
// toolkit's English tooltip, "Back", which is also what a screen reader says; Escape works it
// through Navigation.back() while this screen is on top.
Rectangle {
    id: root

    property string title
    property bool backVisible: false
    default property alias actions: actionRow.data

    signal backClicked()

    implicitWidth: 360
    implicitHeight: 64
    color: Theme.surface

    IconButton {
        id: backButton
        objectName: "backButton"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        iconName: "arrow_back"
        iconColor: Theme.onSurface
        toolTip: "Back"
        visible: root.backVisible
        onClicked: root.backClicked()
    }

    PlainText {
        id: titleText
        objectName: "appBarTitle"
        Accessible.role: Accessible.Heading
        anchors.left: root.backVisible ? backButton.right : parent.left
        anchors.leftMargin: root.backVisible ? 8 : 16
        anchors.right: actionRow.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        font: Typography.titleLarge
        color: Theme.onSurface
        elide: Text.ElideRight
    }

    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
}
