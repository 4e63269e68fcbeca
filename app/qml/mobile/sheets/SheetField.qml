import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A filled one-line field of the phone's sheets: no outline at rest, one in
// the text colour while focused, the counter at its end when given.
TextField {
    id: field
    property string counter
    font.pixelSize: 15 * AppTheme.textScale
    color: AppTheme.onSurface
    placeholderTextColor: AppTheme.outline
    leftPadding: 14
    rightPadding: counter !== "" ? counterText.implicitWidth + 18 + 8 : 14
    topPadding: 14.5
    bottomPadding: 14.5
    background: Rectangle {
        radius: 12
        color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "#F2F3F5"
        border.width: field.activeFocus ? 1 : 0
        border.color: AppTheme.onSurface
    }
    Text {
        id: counterText
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        text: field.counter
        font.pixelSize: 13 * AppTheme.textScale
        color: AppTheme.outline
    }
}
