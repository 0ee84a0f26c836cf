import QtQuick
import Murvo

// The desktop views' avatar: the name's letter in white, bold, on the name's own colour.
RoundAvatar {}
