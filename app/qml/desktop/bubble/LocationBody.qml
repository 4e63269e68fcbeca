import QtQuick
import Sorvani.App

// A place: its name and address.
Row {
    id: locationBody
    required property QtObject model
    required property var colors
    // The widest the content may be.
    required property real maxWidth
    objectName: "bubble-location"
    spacing: 8
    width: Math.min(implicitWidth, maxWidth)
    Text { textFormat: Text.PlainText; text: "📍"; font.pixelSize: 24 * AppTheme.textScale; anchors.verticalCenter: parent.verticalCenter }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        Text { width: Math.min(implicitWidth, 220); elide: Text.ElideRight; textFormat: Text.PlainText; text: locationBody.model.details.placeName; font.pixelSize: 14.5 * AppTheme.textScale; font.weight: Font.DemiBold; color: locationBody.colors.text }
        Text { visible: text !== ""; width: Math.min(implicitWidth, 220); elide: Text.ElideRight; textFormat: Text.PlainText; text: locationBody.model.details.placeAddress; font.pixelSize: 12 * AppTheme.textScale; color: locationBody.colors.secondaryText }
    }
}
