import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// "裁剪头像": the crop room in a dialog; "完成" crops what the square covers.
DialogFrame {
    id: dialog
    required property AvatarCropModel model
    objectName: "avatar-crop"
    title: model.title
    maxWidth: 480
    fixedHeight: 540
    onDismissed: model.dismiss()

    AvatarCropFrame {
        id: frame
        width: parent.width
        height: 540 - 48 - 120
        model: dialog.model
    }

    actions: [
        ConfirmButton {
            objectName: "avatar-crop-done"
            text: dialog.model.doneLabel
            enabled: dialog.model.canFinish
            onClicked: frame.finish()
        },
        TextButton {
            objectName: "avatar-crop-cancel"
            text: L10n.t("取消")
            onClicked: dialog.model.dismiss()
        }
    ]
}
