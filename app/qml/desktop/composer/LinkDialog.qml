import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The web address to send, with its site, a paste, whole pasted link
// settings and the lifetime of an attached login.
DesktopDialog {
    id: dialog
    required property LinkDialogModel model
    objectName: "link-dialog"
    title: model.title
    icon: "🔗"
    maxWidth: 460
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        spacing: 6
        Row {
            width: parent.width
            Text {
                textFormat: Text.PlainText
                width: parent.width - pasteAll.width
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.model.fieldLabel
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.onSurfaceVariant
            }
            DesktopTextButton {
                id: pasteAll
                objectName: "link-paste-all"
                text: dialog.model.pasteAllLabel
                onClicked: dialog.model.pasteAll()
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
            DesktopTextButton {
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
        Column {
            visible: dialog.model.hasAuth
            width: parent.width
            spacing: 6
            Item { width: 1; height: 6 }
            Text {
                textFormat: Text.PlainText
                text: dialog.model.lifetimeLabel
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.onSurfaceVariant
            }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: dialog.model.lifetimes
                    delegate: Rectangle {
                        required property var modelData
                        readonly property bool chosen: modelData.index === dialog.model.lifetime
                        objectName: "link-lifetime-" + modelData.index
                        width: label.implicitWidth + 28
                        height: 32
                        radius: 8
                        color: chosen ? AppTheme.desktopChipSelected : "transparent"
                        border.width: 1
                        border.color: chosen ? AppTheme.desktopChipSelected : AppTheme.outlineVariant
                        Text {
                            id: label
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: parent.modelData.label
                            font.pixelSize: 14 * AppTheme.textScale
                            color: parent.chosen ? AppTheme.desktopChipSelectedText : AppTheme.onSurface
                        }
                        MouseArea { anchors.fill: parent; onClicked: dialog.model.chooseLifetime(parent.modelData.index) }
                    }
                }
            }
        }
    }

    actions: [
        DesktopConfirmButton {
            objectName: "link-send"
            text: dialog.model.sendLabel
            enabled: dialog.model.canSend
            onClicked: dialog.model.send()
        },
        DesktopTextButton {
            objectName: "link-cancel"
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
    ]
}
