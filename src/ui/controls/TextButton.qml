import QtQuick
import Murvo

// The least prominent action, text only.
PillButton {
    labelColor: Theme.primary
    leftPadding: 12
    rightPadding: 12
}
