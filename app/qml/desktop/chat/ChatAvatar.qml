import QtQuick
import Sorvani.App

// A round avatar showing a name's first letter.
Rectangle {
    property string initial
    property int radiusSize: 24
    width: radiusSize * 2
    height: radiusSize * 2
    radius: radiusSize
    color: AppTheme.primary
    Text {
        anchors.centerIn: parent
        text: parent.initial
        textFormat: Text.PlainText
        font.pixelSize: parent.radiusSize * 0.8
        font.weight: Font.DemiBold
        color: AppTheme.onPrimary
    }
}
