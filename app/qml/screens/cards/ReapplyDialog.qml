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
        TextArea {
            id: field
            objectName: "reapply-note"
            width: parent.width
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            focus: true
            text: dialog.model.note
            placeholderText: dialog.model.hint
            placeholderTextColor: AppTheme.outline
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.onSurface
            leftPadding: 12
            rightPadding: 12
            topPadding: 10
            bottomPadding: 10
            readonly property real lineHeight: fontMetrics.lineSpacing
            height: Math.min(Math.max(contentHeight, 3 * lineHeight), 5 * lineHeight) + topPadding + bottomPadding
            onTextChanged: {
                const kept = dialog.model.limited(text)
                if (kept !== text) {
                    text = kept
                    cursorPosition = kept.length
                }
                dialog.model.note = text
            }
            Component.onCompleted: forceActiveFocus()
            FontMetrics { id: fontMetrics; font: field.font }
            background: Rectangle {
                radius: 8
                color: AppTheme.desktopDialogField
                border.width: field.activeFocus ? 1.5 : 1
                border.color: dialog.model.error !== "" ? AppTheme.error
                              : field.activeFocus ? AppTheme.primary : AppTheme.outlineVariant
            }
        }
        Item {
            width: parent.width
            height: counter.implicitHeight + 4
            Text {
                textFormat: Text.PlainText
                objectName: "reapply-error"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                visible: dialog.model.error !== ""
                text: dialog.model.error
                font.pixelSize: 12 * AppTheme.textScale
                color: AppTheme.error
            }
            Text {
                id: counter
                textFormat: Text.PlainText
                objectName: "reapply-counter"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                text: dialog.model.counter
                font.pixelSize: 12 * AppTheme.textScale
                color: AppTheme.outline
            }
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
