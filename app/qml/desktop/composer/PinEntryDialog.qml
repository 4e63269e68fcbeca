import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The PIN typed to open a sealed message, with its hint and the tries left.
DialogFrame {
    id: dialog
    required property PinEntryDialogModel model
    objectName: "pin-entry-dialog"
    maxWidth: 360
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        spacing: 9
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 63
            height: 63
            radius: 10
            color: "black"
            Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "🔒"; font.pixelSize: 30; color: "#D9F07A" }
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: dialog.model.title
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 18 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        Text {
            objectName: "pin-entry-hint"
            width: parent.width
            text: dialog.model.hintLine
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 12 * AppTheme.textScale
            color: dialog.model.hintMuted ? AppTheme.onSurfaceVariant : AppTheme.onSurface
        }
        DialogField {
            objectName: "pin-entry-field"
            width: parent.width
            maximumLength: 8
            echoMode: dialog.model.reveal ? TextInput.Normal : TextInput.Password
            passwordCharacter: "●"
            onTextChanged: dialog.model.pin = text
            onAccepted: dialog.model.confirm()
            Component.onCompleted: forceActiveFocus()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "pin-entry-tries"
            visible: dialog.model.triesText !== ""
            width: parent.width
            text: dialog.model.triesText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.error
        }
    }

    actions: [
        ConfirmButton {
            objectName: "pin-entry-confirm"
            text: dialog.model.confirmLabel
            enabled: dialog.model.ready
            onClicked: dialog.model.confirm()
        },
        TextButton {
            objectName: "pin-entry-cancel"
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
    ]
}
