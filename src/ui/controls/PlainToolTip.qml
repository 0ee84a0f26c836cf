import QtQuick

// The short label that names an icon-only control while the pointer rests on it. Declared
// inside the control; the popup itself is only made while it is wanted, so a long list of
// icon buttons costs nothing for it, and its file (with the popup types it needs) loads with
// the first tooltip, not with the first screen that has an icon button.
Loader {
    id: root

    property Item owner: parent
    property string text
    property int delay: 600

    readonly property bool wanted: text.length > 0 && owner !== null && (owner.hovered === true)
    onWantedChanged: {
        if (wanted)
            setSource(Qt.resolvedUrl("PlainToolTipPopup.qml"), { host: root })
        else
            source = ""
    }
}
