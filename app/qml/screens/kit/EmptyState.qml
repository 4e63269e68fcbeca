import QtQuick
import Sorvani.App

// An empty state: an icon above a centred text.
Column {
    property string text
    property string icon
    // When set, a longer text wraps to this width.
    property real wrapWidth: 0
    padding: 32
    spacing: 12
    Text {
        textFormat: Text.PlainText
        visible: parent.icon !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        text: parent.icon
        font.pixelSize: 40
        color: AppTheme.outline
    }
    Text {
        textFormat: Text.PlainText
        anchors.horizontalCenter: parent.horizontalCenter
        text: parent.text
        width: parent.wrapWidth > 0 ? Math.min(implicitWidth, parent.wrapWidth) : implicitWidth
        wrapMode: Text.Wrap
        font.pixelSize: 14 * AppTheme.textScale
        color: AppTheme.outline
        horizontalAlignment: Text.AlignHCenter
    }
}
