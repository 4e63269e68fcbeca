import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The UI host's confirm: "取消" gives false, the confirm button true.
DialogFrame {
    id: dialog
    required property ConfirmDialogModel model
    objectName: "confirm-dialog"
    title: model.title
    icon: model.icon
    onDismissed: model.dismiss()
    Keys.onReturnPressed: model.confirm()
    Keys.onEnterPressed: model.confirm()

    Flickable {
        width: parent.width
        height: Math.min(content.implicitHeight, 360)
        contentHeight: content.implicitHeight
        clip: true
        Text {
            textFormat: Text.PlainText
            id: content
            objectName: "confirm-content"
            width: parent.width
            text: dialog.model.content
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            font.pixelSize: 14 * AppTheme.textScale
            lineHeight: 1.5
            color: AppTheme.onSurfaceVariant
        }
    }

    actions: [
        ConfirmButton {
            objectName: "confirm-ok"
            text: dialog.model.confirmLabel
            destructive: dialog.model.destructive
            onClicked: dialog.model.confirm()
        },
        TextButton {
            objectName: "confirm-cancel"
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
    ]
}
