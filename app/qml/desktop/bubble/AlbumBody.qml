import QtQuick
import Sorvani.App

// An album: its pictures and videos as tiles in two columns.
Grid {
    id: albumBody
    required property MessageBubbleModel model
    required property var colors
    objectName: "bubble-album"
    columns: 2
    spacing: 2
    Component.onCompleted: albumBody.model.showMedia()
    Repeater {
        model: albumBody.model.album
        delegate: Rectangle {
            required property var modelData
            required property int index
            width: 109
            height: 109
            radius: 4
            clip: true
            color: AppTheme.dark ? "#2A3942" : "#E4E6EB"
            BubblePicture {
                id: tile
                anchors.fill: parent
                // Rebuilt whenever a tile's picture arrives.
                image: (albumBody.model.mediaState, albumBody.model.videoWorking, albumBody.model.tilePicture(index))
            }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: modelData.kind === "video" || !tile.ready
                text: modelData.kind === "video" ? "▶" : "🖼"
                font.pixelSize: 26 * AppTheme.textScale
                color: modelData.kind === "video" ? "white" : albumBody.colors.secondaryText
            }
            Text {
                textFormat: Text.PlainText
                visible: modelData.duration !== ""
                x: 7
                y: parent.height - height - 6
                text: modelData.duration
                font.pixelSize: 12 * AppTheme.textScale
                font.weight: Font.Medium
                color: "white"
            }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: albumBody.model.openAlbumItem(index) }
            Accessible.role: Accessible.Button
            Accessible.name: modelData.kind === "video" ? L10n.t("[视频]") : L10n.t("[图片]")
            Accessible.onPressAction: albumBody.model.openAlbumItem(index)
        }
    }
}
