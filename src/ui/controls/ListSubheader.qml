import QtQuick
import Murvo

// A heading inside a list that names the rows under it.
PlainText {
    width: ListView.view ? ListView.view.width : implicitWidth
    leftPadding: 16
    rightPadding: 16
    topPadding: 16
    bottomPadding: 8
    font: Typography.titleSmall
    color: Theme.primary
    elide: Text.ElideRight
}
