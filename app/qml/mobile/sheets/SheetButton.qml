import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The full-width filled button at the foot of a sheet.
Button {
    id: button
    implicitHeight: 48
    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 16 * AppTheme.textScale
        font.weight: Font.DemiBold
        color: button.enabled ? AppTheme.onPrimary : AppTheme.outline
    }
    background: Rectangle {
        radius: 24
        color: !button.enabled ? AppTheme.outlineVariant : button.down ? Qt.darker(AppTheme.primary, 1.1) : AppTheme.primary
    }
}
