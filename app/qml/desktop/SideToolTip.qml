import QtQuick
import QtQuick.Controls.Basic

// A tooltip beside its item, centred on it: above it would cover the item
// above in a column, or the first entry of a menu the item opened.
ToolTip {
    // The window's height above which the tooltip never reaches: a title
    // beside the item stays readable.
    property real clearTop: 0
    delay: 400
    x: parent ? (parent.LayoutMirroring.enabled ? -width - 8 : parent.width + 8) : 0
    y: parent ? (parent.height - height) / 2 : 0
    onAboutToShow: if (parent && clearTop > 0) y = Math.max((parent.height - height) / 2, clearTop - parent.mapToItem(null, 0, 0).y)
}
