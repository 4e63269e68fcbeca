import QtQuick
import Sorvani.App

// Where the map of a place stands: a plain area with the pin's tip on the
// place. It draws no tiles; the coordinates are kept for the map view.
Rectangle {
    id: area
    property real latitude
    property real longitude
    property int spanMeters

    objectName: "location-map"
    clip: true
    color: AppTheme.dark ? "#1F2A30" : "#E6ECEF"

    Repeater {
        model: Math.ceil(area.width / 48)
        Rectangle { required property int index; x: index * 48; width: 1; height: area.height; color: AppTheme.outlineVariant; opacity: 0.35 }
    }
    Repeater {
        model: Math.ceil(area.height / 48)
        Rectangle { required property int index; y: index * 48; width: area.width; height: 1; color: AppTheme.outlineVariant; opacity: 0.35 }
    }

    // A red pin of 40 px whose tip is the place.
    Item {
        objectName: "location-pin"
        width: 40
        height: 40
        x: area.width / 2 - width / 2
        y: area.height / 2 - height
        Rectangle {
            width: 16
            height: 16
            rotation: 45
            x: (parent.width - width) / 2
            y: parent.height - height - 3
            color: "#E53935"
        }
        Rectangle {
            width: 28
            height: 28
            radius: 14
            x: (parent.width - width) / 2
            y: 2
            color: "#E53935"
            Rectangle { anchors.centerIn: parent; width: 10; height: 10; radius: 5; color: "white" }
        }
    }
}
