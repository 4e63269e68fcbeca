import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's report question: where the mail goes, the blocking box when
// a person is reported, "写邮件" and "取消".
MobileSheet {
    id: sheet
    required property ReportDialogModel model
    objectName: "report-sheet"
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        spacing: 12
        Text {
            objectName: "report-title"
            width: parent.width
            textFormat: Text.PlainText
            text: sheet.model.title
            elide: Text.ElideRight
            font.pixelSize: 20 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        Text {
            objectName: "report-text"
            width: parent.width
            textFormat: Text.PlainText
            text: sheet.model.text
            wrapMode: Text.Wrap
            lineHeight: 1.4
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }
        Rectangle {
            objectName: "report-block-row"
            visible: sheet.model.offersBlock
            width: parent.width
            height: 48
            radius: 12
            color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "#F2F3F5"
            TapHandler { onTapped: sheet.model.block = !sheet.model.block }
            Accessible.role: Accessible.CheckBox
            Accessible.name: sheet.model.blockLabel
            Accessible.checkable: true
            Accessible.checked: sheet.model.block
            Accessible.onPressAction: sheet.model.block = !sheet.model.block
            Row {
                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 4
                ThemeCheckBox {
                    objectName: "report-block"
                    anchors.verticalCenter: parent.verticalCenter
                    checked: sheet.model.block
                    onToggled: sheet.model.block = checked
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: sheet.model.blockLabel
                    font.pixelSize: 15 * AppTheme.textScale
                    color: AppTheme.onSurface
                }
            }
        }
        Item { width: 1; height: 4 }
        SheetButton {
            objectName: "report-confirm"
            width: parent.width
            text: sheet.model.confirmLabel
            onClicked: sheet.model.confirm()
        }
        TextButton {
            objectName: "report-cancel"
            anchors.horizontalCenter: parent.horizontalCenter
            text: sheet.model.cancelLabel
            onClicked: sheet.model.cancel()
        }
    }
}
