import QtQuick
import Sorvani.App

// One tile of "编辑头像": the avatar of its value in a ring, the primary
// colour's when it is the choice; the picture tile without a picture shows
// a placeholder. A caption, when given, sits on its bottom edge.
Rectangle {
    id: tile
    required property var modelData
    property int size: 50
    property string caption: ""
    signal tapped()
    objectName: "avatar-tile-" + (modelData.isPicture ? "photo" : modelData.value)
    width: size
    height: size
    radius: size / 2
    color: "transparent"
    border.width: 3
    border.color: modelData.picked ? AppTheme.primary : "transparent"
    ChatAvatar {
        anchors.centerIn: parent
        visible: !tile.modelData.isPicture || tile.modelData.hasPicture
        avatarRadius: tile.size / 2 - 5
        seed: tile.modelData.face.seed ?? ""
        label: tile.modelData.face.label ?? ""
        picked: tile.modelData.face.picked ?? ""
        picture: tile.modelData.face.picture
    }
    Rectangle {
        anchors.centerIn: parent
        visible: tile.modelData.isPicture && !tile.modelData.hasPicture
        width: tile.size - 10; height: width; radius: width / 2
        color: AppTheme.surfaceContainerHighest
        Text { anchors.centerIn: parent; textFormat: Text.PlainText; text: "🖼"; font.pixelSize: tile.size * 0.36 }
    }
    Rectangle {
        visible: tile.caption !== ""
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
        width: captionText.implicitWidth + 10
        height: captionText.implicitHeight + 2
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.55)
        Text {
            id: captionText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: tile.caption
            font.pixelSize: 10 * AppTheme.textScale
            color: "white"
        }
    }
    TapHandler { onTapped: tile.tapped() }
    Accessible.role: Accessible.Button
    Accessible.name: tile.modelData.tooltip !== "" ? tile.modelData.tooltip : tile.modelData.value
    Accessible.onPressAction: tile.tapped()
}
