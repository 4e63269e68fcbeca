import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// One square of the rail: icon, tooltip, badge.
Rectangle {
    id: button
    property string icon
    property string label
    property int badge: 0
    property bool selected: false
    property alias tipClearTop: tip.clearTop
    signal tapped()
    width: 44; height: 44
    radius: 12
    color: selected ? (AppTheme.dark ? AppTheme.surfaceContainerHighest : "#D9DBDF") : "transparent"
    Behavior on color { ColorAnimation { duration: 200 } }
    Accessible.role: Accessible.Button
    Accessible.name: button.label
    Accessible.checkable: true
    Accessible.checked: button.selected
    Accessible.onPressAction: button.tapped()
    ThemeGlyph {
        anchors.centerIn: parent
        text: button.icon
        pixelSize: 22
        color: button.selected ? AppTheme.onSurface : AppTheme.onSurfaceVariant
        opacity: button.selected ? 1 : 0.7
    }
    UnreadBadge {
        anchors { right: parent.right; top: parent.top }
        count: button.badge
        visible: button.badge > 0
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: button.tapped() }
    SideToolTip { id: tip; objectName: "rail-tip"; visible: hover.hovered; text: button.label }
}
