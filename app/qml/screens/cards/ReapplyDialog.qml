import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A new friend request to a disconnected friend: where it stands and the
// greeting to send with it.
DialogFrame {
    id: dialog
    required property ReapplyDialogModel model
    objectName: "reapply-dialog"
    title: model.title
    maxWidth: 400
    onDismissed: model.dismiss()

    leading: ChatAvatar {
        avatarRadius: 18
        seed: dialog.model.avatar.seed
        label: dialog.model.avatar.label
        picked: dialog.model.avatar.picked
        picture: dialog.model.avatar.picture
    }

    Column {
        width: parent.width
        Text {
            textFormat: Text.PlainText
            objectName: "reapply-status"
            width: parent.width
            wrapMode: Text.Wrap
            text: dialog.model.status
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }
        Item { width: 1; height: 14 }
        Text {
            textFormat: Text.PlainText
            text: dialog.model.noteLabel
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.onSurface
        }
        Item { width: 1; height: 6 }
        ReapplyNoteField {
            width: parent.width
            model: dialog.model
        }
    }

    actions: [
        ConfirmButton {
            objectName: "reapply-confirm"
            text: dialog.model.confirmLabel
            enabled: dialog.model.valid
            onClicked: dialog.model.confirm()
        },
        TextButton {
            objectName: "reapply-cancel"
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
    ]
}
