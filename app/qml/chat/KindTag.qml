import QtQuick
import Sorvani.App

// A small label in a colour, on the same colour at 12 %.
Rectangle {
    property string label
    property color tint: AppTheme.primary

    implicitWidth: text.implicitWidth + 10
    implicitHeight: text.implicitHeight + 2
    radius: 6
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)
    Text {
        id: text
        anchors.centerIn: parent
        text: parent.label
        textFormat: Text.PlainText
        color: parent.tint
        font.pixelSize: 11 * AppTheme.textScale
        font.weight: Font.DemiBold
    }
}
