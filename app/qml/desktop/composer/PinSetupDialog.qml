import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The PIN and hint that seal the next text.
DialogFrame {
    id: dialog
    required property PinSetupDialogModel model
    objectName: "pin-setup-dialog"
    title: model.title
    icon: "🔒"
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        spacing: 6
        Text { textFormat: Text.PlainText; text: dialog.model.pinLabel; font.pixelSize: 13 * AppTheme.textScale; color: AppTheme.onSurfaceVariant }
        DialogField {
            objectName: "pin-setup-pin"
            width: parent.width
            text: dialog.model.pin
            maximumLength: 8
            counter: dialog.model.counterText
            onTextChanged: dialog.model.pin = text
            onAccepted: dialog.model.submit()
            Component.onCompleted: forceActiveFocus()
        }
        Item { width: 1; height: 8 }
        Text { textFormat: Text.PlainText; text: dialog.model.hintLabel; font.pixelSize: 13 * AppTheme.textScale; color: AppTheme.onSurfaceVariant }
        DialogField {
            objectName: "pin-setup-hint"
            width: parent.width
            text: dialog.model.hint
            maximumLength: 50
            onTextChanged: dialog.model.hint = text
            onAccepted: dialog.model.submit()
        }
    }

    actions: [
        ConfirmButton {
            objectName: "pin-setup-done"
            text: dialog.model.doneLabel
            enabled: dialog.model.ready
            onClicked: dialog.model.submit()
        },
        TextButton {
            objectName: "pin-setup-cancel"
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        },
        TextButton {
            objectName: "pin-setup-remove"
            visible: dialog.model.editing
            text: dialog.model.removeLabel
            contentItem: Text {
                textFormat: Text.PlainText
                text: parent.text
                font: parent.font
                color: AppTheme.error
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: dialog.model.removePin()
        }
    ]
}
