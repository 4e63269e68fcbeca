import QtQuick
import Sorvani.App

// The attachment's load state over a picture: its size, a failure or expiry.
Rectangle {
    property string label
    width: badgeText.implicitWidth + 12
    height: badgeText.implicitHeight + 4
    radius: 8
    color: Qt.rgba(0, 0, 0, 0.4)
    Text {
        id: badgeText
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: parent.label
        font.pixelSize: 11 * AppTheme.textScale
        font.weight: Font.Medium
        color: "white"
    }
}
