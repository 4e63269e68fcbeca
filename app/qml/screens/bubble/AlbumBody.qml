import QtQuick
import Sorvani.App

// An album: at most four tiles two to a row, the fourth standing for the
// rest ("+N"), and the album's caption under them. Both presentations draw
// it; a tap on a tile opens that message.
Column {
    id: albumBody
    required property MessageBubbleModel model
    required property var colors
    objectName: "bubble-album"
    width: 220
    Component.onCompleted: albumBody.model.showMedia()

    Grid {
        columns: 2
        spacing: 2
        Repeater {
            model: albumBody.model.album
            delegate: Rectangle {
                id: cell
                required property var modelData
                required property int index
                objectName: "album-tile-" + index
                width: 109
                height: 109
                radius: 4
                clip: true
                color: AppTheme.dark ? "#2A3942" : "#E4E6EB"
                BubblePicture {
                    id: tile
                    anchors.fill: parent
                    // Rebuilt whenever a tile's picture arrives.
                    image: (albumBody.model.mediaState, albumBody.model.videoWorking, albumBody.model.tilePicture(cell.index))
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    visible: cell.modelData.more === 0 && (cell.modelData.kind === "video" || !tile.ready)
                    text: cell.modelData.kind === "video" ? "▶" : "🖼"
                    font.pixelSize: 26 * AppTheme.textScale
                    color: cell.modelData.kind === "video" ? "white" : albumBody.colors.secondaryText
                }
                Text {
                    textFormat: Text.PlainText
                    visible: cell.modelData.duration !== ""
                    anchors.left: parent.left
                    anchors.leftMargin: 7
                    y: parent.height - height - 6
                    text: cell.modelData.duration
                    font.pixelSize: 12 * AppTheme.textScale
                    font.weight: Font.Medium
                    color: "white"
                }
                Rectangle {
                    objectName: "album-more"
                    anchors.fill: parent
                    visible: cell.modelData.more > 0
                    color: Qt.rgba(0, 0, 0, 0.45)
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: "+" + cell.modelData.more
                        font.pixelSize: 26
                        font.weight: Font.Medium
                        color: "white"
                    }
                }
                // Handlers rather than a mouse area: a hold over them still reaches the bubble's.
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: albumBody.model.openAlbumItem(cell.index) }
                Accessible.role: Accessible.Button
                Accessible.name: cell.modelData.kind === "video" ? L10n.t("[视频]") : L10n.t("[图片]")
                Accessible.onPressAction: albumBody.model.openAlbumItem(cell.index)
            }
        }
    }
    Text {
        objectName: "album-caption"
        visible: text !== ""
        width: parent.width
        leftPadding: 6
        rightPadding: 6
        topPadding: 6
        bottomPadding: 3
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: albumBody.model.albumCaption
        font.pixelSize: 15 * AppTheme.textScale
        color: albumBody.colors.text
    }
}
