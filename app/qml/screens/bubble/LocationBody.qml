import QtQuick
import Sorvani.App

// A place: its map thumbnail, name and address.
LocationBubble {
    id: locationBody
    required property MessageBubbleModel model
    required property var colors
    // The widest the content may be.
    required property real maxWidth
    objectName: "bubble-location"
    // A phone's bubble may be narrower than the map.
    width: Math.min(240, maxWidth)
    latitude: model.details.placeLatitude
    longitude: model.details.placeLongitude
    name: model.details.placeName
    address: model.details.placeAddress
    color: colors.text
}
