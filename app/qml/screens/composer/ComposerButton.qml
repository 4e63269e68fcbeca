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
    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font: button.font
        color: button.iconColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: width / 2
        color: button.filled ? AppTheme.primary : button.hovered || button.selected ? AppTheme.desktopHover : "transparent"
    }
}
