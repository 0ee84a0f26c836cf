import QtQuick
import Murvo

// A secondary action next to a filled button.
ButtonBase {
    labelColor: Theme.primary
    borderColor: Theme.outline
}
