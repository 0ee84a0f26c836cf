import QtQuick
import Murvo

// The button of the main action of a screen.
PillButton {
    containerColor: Theme.primary
    labelColor: Theme.onPrimary
}
