import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The filled confirm button of desktop dialogs; the error colours when
// destructive.
Button {
    id: button
    property bool destructive: false
    font.pixelSize: 14 * AppTheme.textScale
    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font: button.font
        color: button.destructive ? AppTheme.onError : AppTheme.onPrimary
        opacity: button.enabled ? 1 : 0.5
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 72
        implicitHeight: 36
        radius: 8
        color: button.destructive ? AppTheme.error : AppTheme.primary
        opacity: button.enabled ? (button.hovered ? 0.9 : 1) : 0.4
    }
}
