import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A flat text button ("取消" of desktop dialogs).
Button {
    id: button
    flat: true
    font.pixelSize: 14 * AppTheme.textScale
    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font: button.font
        color: AppTheme.primary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 36
        radius: 8
        color: button.hovered ? AppTheme.desktopHover : "transparent"
    }
}
