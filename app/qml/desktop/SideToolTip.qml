import QtQuick
import QtQuick.Controls.Basic

// A tooltip beside its item, centred on it: above it would cover the item
// above in a column, or the first entry of a menu the item opened.
ToolTip {
    delay: 400
    x: parent ? (parent.LayoutMirroring.enabled ? -width - 8 : parent.width + 8) : 0
    y: parent ? (parent.height - height) / 2 : 0
}
