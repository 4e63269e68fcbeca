import QtQuick
import Sorvani.App

// A sticker, without frame, in a box of its proportions.
Item {
    id: stickerBody
    required property MessageBubbleModel model
    required property var colors
    objectName: "bubble-sticker"
    width: stickerBody.model.media.width
    height: stickerBody.model.media.height
    Component.onCompleted: stickerBody.model.showMedia()
    BubblePicture { id: sticker; anchors.fill: parent; fit: true; image: stickerBody.model.picture }
    Rectangle {
        visible: !sticker.ready
        anchors.fill: parent
        radius: 12
        color: AppTheme.dark ? "#2A3942" : "#E4E6EB"
    }
}
