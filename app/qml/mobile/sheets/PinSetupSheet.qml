import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's sheet of the PIN and hint that seal the next text.
MobileSheet {
    id: sheet
    required property PinSetupDialogModel model
    objectName: "pin-setup-sheet"
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        spacing: 0
        Row {
            spacing: 10
            Text { textFormat: Text.PlainText; text: "🔒"; font.pixelSize: 21; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                text: sheet.model.title
                font.pixelSize: 20 * AppTheme.textScale
                font.bold: true
                lineHeight: 1.4
                color: AppTheme.onSurface
            }
        }
        Item { width: 1; height: 8 }
        Text { textFormat: Text.PlainText; text: sheet.model.pinLabel; font.pixelSize: 12 * AppTheme.textScale; color: AppTheme.outline }
        Item { width: 1; height: 5 }
        SheetField {
            objectName: "pin-setup-pin"
            width: parent.width
            text: sheet.model.pin
            maximumLength: 8
            counter: sheet.model.counterText
            onTextChanged: sheet.model.pin = text
            Component.onCompleted: forceActiveFocus()
        }
        Item { width: 1; height: 16 }
        Text { textFormat: Text.PlainText; text: sheet.model.hintLabel; font.pixelSize: 12 * AppTheme.textScale; color: AppTheme.outline }
        Item { width: 1; height: 5 }
        SheetField {
            objectName: "pin-setup-hint"
            width: parent.width
            text: sheet.model.hint
            maximumLength: 50
            onTextChanged: sheet.model.hint = text
        }
        Item { width: 1; height: 28 }
        SheetButton {
            objectName: "pin-setup-done"
            width: parent.width
            implicitHeight: 47
            text: sheet.model.doneLabel
            enabled: sheet.model.ready
            onClicked: sheet.model.submit()
        }
        Button {
            objectName: "pin-setup-remove"
            visible: sheet.model.editing
            width: parent.width
            flat: true
            text: sheet.model.removeLabel
            background: null
            contentItem: Text {
                textFormat: Text.PlainText
                text: parent.text
                font.pixelSize: 15 * AppTheme.textScale
                color: AppTheme.error
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: sheet.model.removePin()
        }
    }
}
