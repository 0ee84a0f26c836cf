import QtQuick
import Murvo

// A secondary action next to a filled button.
PillButton {
    labelColor: Theme.primary
    borderColor: Theme.outline
}
