import QtQuick
import Sorvani.App

// A small map that takes no input, centred on a point at zoom 15 whatever
// its size, with a pin whose tip is the point.
LocationMap {
    id: thumb
    interactive: false
    fixedZoom: 15
    emptyColor: AppTheme.dark ? "#2A3338" : "#E8ECEF"

    MapPin {
        width: 34
        height: 34
        x: (thumb.width - width) / 2
        y: thumb.height / 2 - height
    }
}
