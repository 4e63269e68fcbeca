import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The report question: where the mail goes, the blocking box when a person
// is reported, and "写邮件".
DialogFrame {
    id: dialog
    required property ReportDialogModel model
    objectName: "report-dialog"
    title: model.title
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        spacing: 12
        Text {
            textFormat: Text.PlainText
            objectName: "report-text"
            width: parent.width
            text: dialog.model.text
            wrapMode: Text.Wrap
            font.pixelSize: 14 * AppTheme.textScale
            lineHeight: 1.5
            color: AppTheme.onSurfaceVariant
        }
        Row {
            visible: dialog.model.offersBlock
            spacing: 4
            ThemeCheckBox {
                id: blockBox
                objectName: "report-block"
                checked: dialog.model.block
                onToggled: dialog.model.block = checked
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.model.blockLabel
                color: AppTheme.onSurface
                font.pixelSize: 14 * AppTheme.textScale
                TapHandler { onTapped: dialog.model.block = !dialog.model.block }
                Accessible.role: Accessible.CheckBox
                Accessible.name: text
                Accessible.checkable: true
                Accessible.checked: dialog.model.block
                Accessible.onPressAction: dialog.model.block = !dialog.model.block
            }
        }
    }

    actions: [
        ConfirmButton {
            objectName: "report-confirm"
            text: dialog.model.confirmLabel
            onClicked: dialog.model.confirm()
        },
        TextButton {
            objectName: "report-cancel"
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
    ]
}
