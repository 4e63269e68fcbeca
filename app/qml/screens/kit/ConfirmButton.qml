import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The filled confirm button of desktop dialogs; the error colours when
// destructive. Disabled it turns grey: a faded fill kept its colour, and its
// faded label read as the same colour on it.
Button {
    id: button
    property bool destructive: false
    font.pixelSize: 14 * AppTheme.textScale
    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font: button.font
        color: !button.enabled ? AppTheme.disabled : button.destructive ? AppTheme.onError : AppTheme.onPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 72
        implicitHeight: 36
        radius: 8
        color: !button.enabled ? Qt.rgba(AppTheme.onSurface.r, AppTheme.onSurface.g, AppTheme.onSurface.b, 0.12)
             : button.destructive ? AppTheme.error : AppTheme.primary
        opacity: button.enabled && button.hovered ? 0.9 : 1
    }
}
