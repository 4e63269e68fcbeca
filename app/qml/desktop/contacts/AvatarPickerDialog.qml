import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// "编辑头像": the large preview of the choice, then the tiles six to a row;
// the chosen tile carries a ring in the primary colour.
DialogFrame {
    id: dialog
    required property AvatarPickerModel model
    objectName: "avatar-picker"
    title: model.title
    maxWidth: 340 + 48
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        spacing: 16
        ChatAvatar {
            objectName: "avatar-picker-preview"
            anchors.horizontalCenter: parent.horizontalCenter
            avatarRadius: 40
            seed: dialog.model.preview.seed ?? ""
            label: dialog.model.preview.label ?? ""
            picked: dialog.model.preview.picked ?? ""
            picture: dialog.model.preview.picture
        }
        Flickable {
            width: parent.width
            height: Math.min(grid.implicitHeight, 300)
            contentHeight: grid.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Grid {
                id: grid
                columns: 6
                spacing: (parent.width - 6 * 50) / 5
                Repeater {
                    model: dialog.model.tiles
                    delegate: AvatarTile {
                        id: tile
                        HoverHandler { id: hover }
                        SideToolTip { visible: hover.hovered && text !== ""; text: tile.modelData.tooltip }
                        onTapped: dialog.model.pick(tile.modelData.value)
                    }
                }
            }
        }
    }

    actions: [
        ConfirmButton {
            objectName: "avatar-picker-save"
            text: dialog.model.saveLabel
            enabled: dialog.model.canSave
            onClicked: dialog.model.save()
        },
        TextButton {
            objectName: "avatar-picker-cancel"
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
    ]
}
