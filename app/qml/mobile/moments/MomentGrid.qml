import QtQuick
import Sorvani.App

// A moment's media in a tile: one item in its own box (a play mark on a
// video), four in two columns, others in three; a tap opens the viewer
// there.
Item {
    id: grid
    required property MomentTilesModel tiles
    required property string key
    required property var media
    // 0 for a single item.
    required property int columns
    required property real singleWidth
    required property real singleHeight
    objectName: "moment-grid"
    readonly property real gridWidth: columns > 0 ? tiles.gridWidth(columns, width) : 0
    readonly property real side: columns > 0 ? tiles.gridCellSide(columns, gridWidth) : 0
    // The single box shrinks to the room, keeping its proportions.
    readonly property real singleScale: singleWidth > 0 ? Math.min(1, width / singleWidth) : 1
    implicitHeight: columns > 0 ? cells.implicitHeight : Math.round(singleHeight * singleScale)

    MomentThumb {
        objectName: "moment-media-0"
        visible: grid.columns === 0 && grid.media.length === 1
        boxWidth: Math.round(grid.singleWidth * grid.singleScale)
        boxHeight: Math.round(grid.singleHeight * grid.singleScale)
        thumb: grid.media.length === 1 ? grid.media[0].thumb : ""
        video: grid.media.length === 1 && grid.media[0].video
        duration: grid.media.length === 1 ? grid.media[0].duration : ""
        playMark: video
        tappable: true
        FlightTag.name: grid.media.length === 1 ? "media-" + grid.media[0].messageId : ""
        onTapped: grid.tiles.openMedia(grid.key, 0)
    }
    Grid {
        id: cells
        visible: grid.columns > 0
        columns: Math.max(1, grid.columns)
        spacing: 2
        Repeater {
            model: grid.columns > 0 ? grid.media : []
            delegate: MomentThumb {
                required property var modelData
                required property int index
                objectName: "moment-media-" + index
                side: grid.side
                thumb: modelData.thumb
                video: modelData.video
                duration: modelData.duration
                tappable: true
                FlightTag.name: "media-" + modelData.messageId
                onTapped: grid.tiles.openMedia(grid.key, index)
            }
        }
    }
}
