import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The "网址" or "笔记" action of the mobile contacts page: the page of the
// links or notes others sent; never a badge.
ToolButton {
    id: entry
    required property HomeModel homeModel
    property bool notes: false
    readonly property string label: L10n.t(notes ? "笔记||列表" : "网址||列表")
    objectName: notes ? "mobile-received-notes-entry" : "mobile-received-links-entry"
    flat: true
    text: notes ? "📝" : "🔗"
    font.pixelSize: 20
    background: Rectangle { radius: 18; color: entry.down ? AppTheme.desktopHover : "transparent" }
    ToolTip.text: label
    ToolTip.visible: hovered
    Accessible.name: label
    onClicked: homeModel.open([notes ? "received-notes" : "received-links"])
}
