import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "编辑头像" page: "保存" in the bar, the large preview of the
// choice, then the tiles five to a row; the default tile is labelled
// "默认", the picture tile "相册".
Rectangle {
    id: page
    required property AvatarPickerModel model
    objectName: "avatar-edit-screen"
    color: AppTheme.settingsBackground
    // Over the pages, as a pushed page is.
    MouseArea { anchors.fill: parent }

    MobileAppBar {
        id: bar
        width: parent.width
        title: page.model.title
        onBack: page.model.cancel()
        actions: [
            TextButton {
                objectName: "avatar-edit-save"
                text: page.model.saveLabel
                enabled: page.model.canSave
                onClicked: page.model.save()
            }
        ]
    }
    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: content
            x: 20
            y: 20
            width: page.width - 40
            spacing: 24
            ChatAvatar {
                objectName: "avatar-edit-preview"
                anchors.horizontalCenter: parent.horizontalCenter
                avatarRadius: 56
                seed: page.model.preview.seed ?? ""
                label: page.model.preview.label ?? ""
                picked: page.model.preview.picked ?? ""
                picture: page.model.preview.picture
            }
            Grid {
                id: grid
                readonly property int tileSize: 60
                columns: 5
                spacing: (content.width - columns * tileSize) / (columns - 1)
                Repeater {
                    model: page.model.tiles
                    delegate: AvatarTile {
                        id: tile
                        objectName: modelData.isPicture ? "avatar-from-photos" : "avatar-tile-" + modelData.value
                        size: grid.tileSize
                        caption: modelData.isPicture ? L10n.t("相册") : modelData.value === "" ? L10n.t("默认") : ""
                        onTapped: page.model.pick(tile.modelData.value)
                    }
                }
            }
        }
    }
}
