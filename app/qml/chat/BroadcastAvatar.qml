import QtQuick
import Sorvani.App

// A broadcast's avatar: its icon on the primary colour at 12 %.
Rectangle {
    property real size: 24

    width: 2 * size
    height: 2 * size
    radius: size
    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
    Text {
        anchors.centerIn: parent
        text: "📢"
        textFormat: Text.PlainText
        color: AppTheme.primary
        font.pixelSize: parent.size
    }
}
