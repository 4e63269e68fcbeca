import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A received contact card: avatar, name, its invitation's validity and QR
// code, and one button.
DesktopDialog {
    id: dialog
    required property CardDialogModel model
    objectName: "card-dialog"
    title: model.title
    maxWidth: 380
    onDismissed: model.dismiss()

    Flickable {
        width: parent.width
        height: Math.min(content.implicitHeight, Math.max(200, dialog.height - 190))
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            width: parent.width

            ChatAvatar {
                anchors.horizontalCenter: parent.horizontalCenter
                avatarRadius: 36
                seed: dialog.model.avatar.seed
                label: dialog.model.avatar.label
                picked: dialog.model.avatar.picked
                picture: dialog.model.avatar.picture
            }
            Item { width: 1; height: 12 }
            Text {
                textFormat: Text.PlainText
                objectName: "card-name"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: dialog.model.name
                elide: Text.ElideRight
                font.pixelSize: 22 * AppTheme.textScale
                font.weight: Font.DemiBold
                color: AppTheme.onSurface
            }
            Item { width: 1; height: 2; visible: username.visible }
            Text {
                id: username
                textFormat: Text.PlainText
                objectName: "card-username"
                visible: dialog.model.usernameLine !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: dialog.model.usernameLine
                elide: Text.ElideRight
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.outline
            }
            Item { width: 1; height: 4; visible: validity.visible }
            Text {
                id: validity
                textFormat: Text.PlainText
                objectName: "card-validity"
                visible: dialog.model.validity !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: dialog.model.validity
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.onSurfaceVariant
            }
            Item { width: 1; height: 20; visible: qrBox.visible }
            Rectangle {
                id: qrBox
                objectName: "desktop-card-qr"
                visible: dialog.model.qrText !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                width: 240 + 24
                height: 240 + 24
                radius: 12
                color: "white"
                QrCode {
                    objectName: "card-qr-code"
                    anchors.centerIn: parent
                    width: 240
                    height: 240
                    text: dialog.model.qrText
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 52
                    height: 52
                    radius: 26
                    color: "white"
                    ChatAvatar {
                        anchors.centerIn: parent
                        avatarRadius: 24
                        seed: dialog.model.avatar.seed
                        label: dialog.model.avatar.label
                        picked: dialog.model.avatar.picked
                        picture: dialog.model.avatar.picture
                    }
                }
            }
            Item { width: 1; height: 64; visible: pageAction.visible }
            DesktopConfirmButton {
                id: pageAction
                objectName: "card-page-action"
                visible: dialog.model.actionLabel !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                leftPadding: 20
                rightPadding: 20
                text: dialog.model.actionLabel
                enabled: dialog.model.actionEnabled
                onClicked: dialog.model.runAction()
            }
        }
    }

    actions: [
        DesktopTextButton {
            objectName: "card-close"
            text: dialog.model.closeLabel
            onClicked: dialog.model.close()
        }
    ]
}
