import QtQuick
import Sorvani.App

// A section title in the primary colour.
Item {
    property string title
    implicitHeight: label.implicitHeight + 18
    width: parent ? parent.width : 0
    Text {
        textFormat: Text.PlainText
        id: label
        x: 18
        y: 14
        text: parent.title
        font.pixelSize: 13 * AppTheme.textScale
        font.weight: Font.DemiBold
        color: AppTheme.primary
    }
}
