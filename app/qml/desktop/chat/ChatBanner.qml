import QtQuick
import Sorvani.App

// A full-width strip under a conversation's header.
Rectangle {
    id: banner
    property string icon: "ℹ"
    property string text
    implicitHeight: label.implicitHeight + 20
    color: AppTheme.surfaceContainerHighest
    Behavior on color { ColorAnimation { duration: 200 } }
    Text {
        textFormat: Text.PlainText
        id: glyph
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        text: banner.icon
        font.pixelSize: 18
        color: AppTheme.onSurfaceVariant
    }
    Text {
        id: label
        anchors { left: glyph.right; leftMargin: 10; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        text: banner.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13.5 * AppTheme.textScale
        color: AppTheme.onSurfaceVariant
    }
}
