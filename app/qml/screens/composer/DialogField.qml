import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A one-line field of the composer's dialogs in the desktop decoration.
TextField {
    id: field
    property string counter
    font.pixelSize: 14 * AppTheme.textScale
    color: AppTheme.onSurface
    leftPadding: 12
    rightPadding: counter !== "" ? counterText.implicitWidth + 20 : 12
    topPadding: 11
    bottomPadding: 11
    background: Rectangle {
        radius: 8
        color: AppTheme.desktopDialogField
        border.width: field.activeFocus ? 1.5 : 1
        border.color: field.activeFocus ? AppTheme.primary : AppTheme.outlineVariant
    }
    Text {
        textFormat: Text.PlainText
        id: counterText
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: field.counter
        font.pixelSize: 12 * AppTheme.textScale
        color: AppTheme.outline
    }
}
