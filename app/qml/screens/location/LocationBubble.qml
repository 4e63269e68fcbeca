import QtQuick
import Sorvani.App

// The content of a location message, 240 px wide unless made narrower:
// the map thumbnail with rounded corners, then the name and the address
// when there are any. It takes no input; the message row opens the place.
Column {
    id: bubble
    property real latitude
    property real longitude
    property string name
    property string address
    // The text colour of the surrounding bubble.
    property color color: AppTheme.onSurface
    width: 240

    LocationThumb {
        objectName: "location-thumb"
        width: bubble.width
        height: Math.round(bubble.width * 140 / 240)
        latitude: bubble.latitude
        longitude: bubble.longitude
        cornerRadius: 10
    }
    Item { width: 1; height: 6; visible: bubble.name !== "" || bubble.address !== "" }
    Text {
        objectName: "location-bubble-name"
        visible: bubble.name !== ""
        width: parent.width
        textFormat: Text.PlainText
        text: bubble.name
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.pixelSize: 15 * AppTheme.textScale
        font.weight: Font.DemiBold
        color: bubble.color
    }
    Item { width: 1; height: 2; visible: bubble.name !== "" && bubble.address !== "" }
    Text {
        objectName: "location-bubble-address"
        visible: bubble.address !== ""
        width: parent.width
        textFormat: Text.PlainText
        text: bubble.address
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.pixelSize: 13 * AppTheme.textScale
        color: bubble.color
        opacity: 0.7
    }
}
