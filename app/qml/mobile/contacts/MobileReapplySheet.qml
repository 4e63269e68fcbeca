import QtQuick
import Sorvani.App

// The phone's question of a new friend request to a disconnected friend:
// the name, where the last request stands, the greeting, "重新申请" and
// "取消", and "关闭" in the top corner.
MobileSheet {
    id: sheet
    required property ReapplyDialogModel model
    objectName: "mobile-reapply-sheet"
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        spacing: 0
        Item {
            width: parent.width
            height: close.implicitHeight
            TextButton {
                id: close
                objectName: "mobile-reapply-close"
                anchors.right: parent.right
                text: sheet.model.closeLabel
                onClicked: sheet.model.dismiss()
            }
        }
        Text {
            objectName: "mobile-reapply-name"
            width: parent.width
            textFormat: Text.PlainText
            text: sheet.model.title
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            font.pixelSize: 22 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        Item { width: 1; height: 8 }
        Text {
            objectName: "reapply-status"
            width: parent.width
            textFormat: Text.PlainText
            text: sheet.model.status
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }
        Item { width: 1; height: 18 }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: sheet.model.noteLabel
            elide: Text.ElideRight
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }
        Item { width: 1; height: 6 }
        ReapplyNoteField {
            width: parent.width
            model: sheet.model
            fieldColor: AppTheme.dark ? AppTheme.surfaceContainerHighest : "#F2F3F5"
            fontSize: 15
        }
        Item { width: 1; height: 18 }
        SheetButton {
            objectName: "reapply-confirm"
            width: parent.width
            text: sheet.model.confirmLabel
            enabled: sheet.model.valid
            onClicked: sheet.model.confirm()
        }
        TextButton {
            objectName: "reapply-cancel"
            anchors.horizontalCenter: parent.horizontalCenter
            text: sheet.model.cancelLabel
            onClicked: sheet.model.cancel()
        }
    }
}
