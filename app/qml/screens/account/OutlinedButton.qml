import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A button with a border and no fill.
Button {
    id: button
    font.pixelSize: 14 * AppTheme.textScale
    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font: button.font
        color: AppTheme.primary
        opacity: button.enabled ? 1 : 0.5
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 58
        implicitHeight: 32
        radius: 16
        color: button.hovered ? AppTheme.desktopHover : "transparent"
        border.color: AppTheme.outline
        opacity: button.enabled ? 1 : 0.5
    }
}
