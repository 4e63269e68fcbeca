import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The web address to send, with its site, a paste and, where logins are
// offered, whole pasted link settings and the login dialog.
DialogFrame {
    id: dialog
    required property LinkDialogModel model
    asSheet: model.sheet
    objectName: "link-dialog"
    title: model.title
    drawing: "link"
    maxWidth: 460
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        spacing: 6
        Row {
            width: parent.width
            Text {
                textFormat: Text.PlainText
                width: parent.width - (loginButtons.visible ? loginButtons.width : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.model.fieldLabel
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.onSurfaceVariant
            }
            Row {
                id: loginButtons
                visible: dialog.model.offersLogin
                TextButton {
                    objectName: "link-paste-all"
                    text: dialog.model.pasteAllLabel
                    onClicked: dialog.model.pasteAll()
                }
                TextButton {
                    objectName: "link-advanced"
                    text: "⚙ " + dialog.model.advancedLabel
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: parent.text
                        font: parent.font
                        color: dialog.model.hasAuth ? AppTheme.primary : AppTheme.onSurfaceVariant
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: dialog.model.advanced()
                }
            }
        }
        Row {
            width: parent.width
            spacing: 8
            DialogField {
                id: address
                objectName: "link-url"
                width: parent.width - paste.width - parent.spacing
                text: dialog.model.url
                placeholderText: dialog.model.placeholder
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText
                onTextEdited: {
                    dialog.model.url = text
                    if (text !== dialog.model.url) text = dialog.model.url
                }
                onAccepted: dialog.model.send()
                Component.onCompleted: forceActiveFocus()
            }
            TextButton {
                id: paste
                objectName: "link-paste"
                anchors.verticalCenter: address.verticalCenter
                text: dialog.model.pasteLabel
                onClicked: dialog.model.paste()
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "link-error"
            visible: text !== ""
            text: dialog.model.urlError
            font.pixelSize: 12 * AppTheme.textScale
            color: AppTheme.error
        }
        Text {
            textFormat: Text.PlainText
            objectName: "link-site"
            visible: text !== ""
            width: parent.width
            elide: Text.ElideRight
            text: dialog.model.siteName
            font.pixelSize: 14 * AppTheme.textScale
            font.weight: Font.DemiBold
            color: AppTheme.onSurface
        }
    }

    actions: [
        ConfirmButton {
            objectName: "link-send"
            text: dialog.model.sendLabel
            enabled: dialog.model.canSend
            onClicked: dialog.model.send()
        },
        TextButton {
            objectName: "link-cancel"
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
    ]
}
