import QtQuick
import Sorvani.App

// The arrow of a section that opens and closes: down while open, else
// towards the end edge (mirrored in right to left).
DrawnIcon {
    property bool open: false
    width: 14
    height: 14
    name: "chevron"
    rotation: open ? 90 : L10n.rightToLeft ? 180 : 0
}
