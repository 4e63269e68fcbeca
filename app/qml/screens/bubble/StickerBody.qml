import QtQuick
import Sorvani.App

// A sticker, without frame.
Item {
    id: stickerBody
    required property MessageBubbleModel model
    required property var colors
    objectName: "bubble-sticker"
    width: 120
    height: 120
    Component.onCompleted: stickerBody.model.showMedia()
    BubblePicture { id: sticker; anchors.fill: parent; fit: true; image: stickerBody.model.picture }
    Rectangle {
        visible: !sticker.ready
        anchors.fill: parent
        radius: 12
        color: AppTheme.dark ? "#2A3942" : "#E4E6EB"
    }
}
