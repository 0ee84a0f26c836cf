import QtQuick
import Murvo

// The phone screens' avatar: a letter the caller has worked out, on the scheme's container
// colours, or green for a user who is online.
RoundAvatar {
    property bool online: false

    // The green of an online user; dark text on it reads better than white.
    readonly property color onlineGreen: "#4CAF50"
    readonly property color onlineGreenText: "#0F2410"

    color: online ? onlineGreen : Theme.primaryContainer
    foreground: online ? onlineGreenText : Theme.onPrimaryContainer
    letterScale: 0.4
    letterWeight: Font.Medium
    letterFamily: Typography.titleMedium.family
}
