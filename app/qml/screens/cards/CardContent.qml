import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// What a received contact card shows: avatar, name, its invitation's
// validity and QR code, and one button; the desktop dialog's and the
// phone's page.
Column {
    id: card
    required property CardDialogModel model

    ChatAvatar {
        anchors.horizontalCenter: parent.horizontalCenter
        avatarRadius: 36
        seed: card.model.avatar.seed
        label: card.model.avatar.label
        picked: card.model.avatar.picked
        picture: card.model.avatar.picture
    }
    Item { width: 1; height: 12 }
    Text {
        textFormat: Text.PlainText
        objectName: "card-name"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: card.model.name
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
        visible: card.model.usernameLine !== ""
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: card.model.usernameLine
        elide: Text.ElideRight
        font.pixelSize: 13 * AppTheme.textScale
        color: AppTheme.outline
    }
    Item { width: 1; height: 4; visible: validity.visible }
    Text {
        id: validity
        textFormat: Text.PlainText
        objectName: "card-validity"
        visible: card.model.validity !== ""
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: card.model.validity
        font.pixelSize: 13 * AppTheme.textScale
        color: AppTheme.onSurfaceVariant
    }
    Item { width: 1; height: 20; visible: qrBox.visible }
    Rectangle {
        id: qrBox
        objectName: "desktop-card-qr"
        visible: card.model.qrText !== ""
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
            text: card.model.qrText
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
                seed: card.model.avatar.seed
                label: card.model.avatar.label
                picked: card.model.avatar.picked
                picture: card.model.avatar.picture
            }
        }
    }
    Item { width: 1; height: 64; visible: pageAction.visible }
    ConfirmButton {
        id: pageAction
        objectName: "card-page-action"
        visible: card.model.actionLabel !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        leftPadding: 20
        rightPadding: 20
        text: card.model.actionLabel
        enabled: card.model.actionEnabled
        onClicked: card.model.runAction()
    }
}
