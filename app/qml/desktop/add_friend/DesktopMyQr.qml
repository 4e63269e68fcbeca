import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The account's own invite: name, QR code with the avatar in its centre,
// the countdown, the validity chips, and copying or saving it.
Column {
    id: myQr
    objectName: "my-qr"
    required property MyQrModel model
    spacing: 10

    Text {
        objectName: "my-qr-name"
        textFormat: Text.PlainText
        anchors.horizontalCenter: parent.horizontalCenter
        text: myQr.model.name
        font.pixelSize: 17 * AppTheme.textScale
        font.bold: true
        color: AppTheme.onSurface
    }
    Text {
        objectName: "my-qr-id"
        textFormat: Text.PlainText
        visible: myQr.model.idLine !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        text: myQr.model.idLine
        font.pixelSize: 13 * AppTheme.textScale
        color: AppTheme.onSurfaceVariant
    }
    Rectangle {
        objectName: "my-qr-code"
        anchors.horizontalCenter: parent.horizontalCenter
        width: myQr.model.qrSize + 24
        height: width
        radius: 12
        color: "white"
        QrCode {
            anchors.centerIn: parent
            width: myQr.model.qrSize
            height: width
            text: myQr.model.qrText
        }
        Rectangle {
            anchors.centerIn: parent
            width: myQr.model.qrSize / 10 + 8
            height: width
            radius: 6
            color: "white"
            ChatAvatar {
                anchors.centerIn: parent
                avatarRadius: myQr.model.qrSize / 20
                seed: myQr.model.avatar.seed
                label: myQr.model.avatar.label
                picked: myQr.model.avatar.picked
                picture: myQr.model.avatar.picture
            }
        }
    }
    Text {
        textFormat: Text.PlainText
        anchors.horizontalCenter: parent.horizontalCenter
        text: L10n.t("用手机扫码加我为好友")
        font.pixelSize: 13 * AppTheme.textScale
        color: AppTheme.onSurface
    }
    Text {
        objectName: "my-qr-expires"
        textFormat: Text.PlainText
        anchors.horizontalCenter: parent.horizontalCenter
        text: myQr.model.expiresIn
        font.pixelSize: 12 * AppTheme.textScale
        color: AppTheme.onSurfaceVariant
    }
    FilterChips {
        objectName: "my-qr-validity"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 300
        items: myQr.model.choices.map(choice => ({ value: choice.seconds, label: choice.label }))
        selected: myQr.model.choices.find(choice => choice.selected)?.seconds
        onChanged: value => myQr.model.choose(value)
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12
        TextButton {
            objectName: "my-qr-copy"
            text: L10n.t("复制链接")
            onClicked: myQr.model.copyLink()
        }
        TextButton {
            objectName: "my-qr-save"
            text: L10n.t("保存图片")
            onClicked: myQr.model.save()
        }
    }
}
