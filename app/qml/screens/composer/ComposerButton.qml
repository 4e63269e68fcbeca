import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A round icon button of the composer's row, with its tooltip.
ToolButton {
    id: button
    property string tip
    property bool filled: false
    property bool selected: false
    property color iconColor: filled ? AppTheme.onPrimary : selected ? AppTheme.primary : AppTheme.onSurfaceVariant
    implicitWidth: 40
    implicitHeight: 40
    font.pixelSize: 20
    ToolTip.visible: hovered && tip !== ""
    ToolTip.text: tip
    // The glyph says nothing to a screen reader; the tooltip does.
    Accessible.name: tip !== "" ? tip : text
    // The microphone and the plus in the theme's ink, as outlines.
    contentItem: Item {
        ThemeGlyph {
            anchors.centerIn: parent
            text: button.text
            pixelSize: button.font.pixelSize
            color: button.iconColor
        }
    }
    background: Rectangle {
        radius: width / 2
        color: button.filled ? AppTheme.primary : button.hovered || button.selected ? AppTheme.desktopHover : "transparent"
    }
}
