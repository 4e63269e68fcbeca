import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The UI host's text dialog: the field, its counter and error, the action
// enabled only while the text is ready.
DialogFrame {
    id: dialog
    required property TextDialogModel model
    objectName: "text-dialog"
    title: model.title
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        spacing: 12

        Text {
            textFormat: Text.PlainText
            visible: dialog.model.description !== ""
            width: parent.width
            text: dialog.model.description
            wrapMode: Text.Wrap
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }

        Rectangle {
            id: fieldBox
            width: parent.width
            height: field.implicitHeight + 22
            radius: 8
            color: AppTheme.desktopDialogField
            border.width: dialog.model.over ? (field.activeFocus ? 1.5 : 1) : (field.activeFocus ? 1.5 : 1)
            border.color: dialog.model.over ? AppTheme.error : field.activeFocus ? AppTheme.primary : AppTheme.outlineVariant

            TextArea {
                id: field
                objectName: "text-dialog-field"
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                topPadding: 11
                bottomPadding: 11
                leftPadding: 0
                rightPadding: 0
                focus: true
                text: dialog.model.initial
                placeholderText: dialog.model.hint
                placeholderTextColor: AppTheme.outline
                font.pixelSize: 14 * AppTheme.textScale
                color: AppTheme.onSurface
                wrapMode: dialog.model.multiline ? TextEdit.Wrap : TextEdit.NoWrap
                background: null
                onTextChanged: dialog.model.text = text
                Keys.onReturnPressed: (event) => {
                    if (!dialog.model.multiline) {
                        dialog.model.submit()
                        event.accepted = true
                    } else {
                        event.accepted = dialog.model.handleEnter(event.modifiers & Qt.ShiftModifier,
                                                                  field.preeditText !== "")
                    }
                }
                // Editing goes on at the end of what is there.
                Component.onCompleted: {
                    cursorPosition = length
                    forceActiveFocus()
                }
            }
        }

        Row {
            width: parent.width
            visible: dialog.model.errorText !== "" || dialog.model.counterText !== ""
            Text {
                textFormat: Text.PlainText
                objectName: "text-dialog-error"
                width: parent.width - counter.width
                text: dialog.model.errorText
                color: AppTheme.error
                font.pixelSize: 12 * AppTheme.textScale
            }
            Text {
                textFormat: Text.PlainText
                id: counter
                objectName: "text-dialog-counter"
                text: dialog.model.counterText
                color: dialog.model.over ? AppTheme.error : AppTheme.outline
                font.pixelSize: 12 * AppTheme.textScale
            }
        }
    }

    actions: [
        ConfirmButton {
            objectName: "text-dialog-action"
            text: dialog.model.actionLabel
            enabled: dialog.model.ready
            onClicked: dialog.model.submit()
        },
        TextButton {
            objectName: "text-dialog-cancel"
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
    ]
}
