import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "我的二维码": the account's invite on a card with the avatar
// in the QR code's centre and its countdown, the validity tabs, and saving
// it or going on to scan another's code.
Rectangle {
    id: page
    objectName: "mobile-my-qr"
    required property MyQrModel model
    signal back()
    signal scan()
    color: AppTheme.settingsBackground

    MobileAppBar { id: bar; width: parent.width; title: L10n.t("我的二维码"); color: page.color; onBack: page.back() }
    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: buttons.top }
        contentHeight: content.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: content
            x: 24
            y: 12
            width: page.width - 48
            spacing: 16
            Rectangle {
                width: parent.width
                height: card.implicitHeight + 48
                radius: 20
                color: AppTheme.settingsCard
                Column {
                    id: card
                    y: 24
                    width: parent.width
                    spacing: 10
                    Text {
                        objectName: "my-qr-name"
                        textFormat: Text.PlainText
                        width: parent.width - 32
                        anchors.horizontalCenter: parent.horizontalCenter
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: page.model.name
                        font.pixelSize: 18 * AppTheme.textScale
                        font.bold: true
                        color: AppTheme.onSurface
                    }
                    Text {
                        objectName: "my-qr-id"
                        textFormat: Text.PlainText
                        visible: page.model.idLine !== ""
                        width: parent.width - 32
                        anchors.horizontalCenter: parent.horizontalCenter
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: page.model.idLine
                        font.pixelSize: 13 * AppTheme.textScale
                        color: AppTheme.onSurfaceVariant
                    }
                    Rectangle {
                        objectName: "my-qr-code"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 264; height: 264; radius: 16
                        color: "white"
                        border.color: "#E5E6EB"
                        QrCode { anchors.centerIn: parent; width: 240; height: 240; text: page.model.qrText }
                        Rectangle {
                            anchors.centerIn: parent
                            width: 56; height: 56; radius: 10
                            color: "white"
                            ChatAvatar {
                                anchors.centerIn: parent
                                avatarRadius: 24
                                seed: page.model.avatar.seed ?? ""
                                label: page.model.avatar.label ?? ""
                                picked: page.model.avatar.picked ?? ""
                                picture: page.model.avatar.picture
                            }
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: L10n.t("对方扫描后发送好友申请")
                        font.pixelSize: 13 * AppTheme.textScale
                        color: AppTheme.onSurfaceVariant
                    }
                    Text {
                        objectName: "my-qr-expires"
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: page.model.expiresIn
                        font.pixelSize: 14 * AppTheme.textScale
                        font.bold: true
                        color: AppTheme.onSurface
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                text: L10n.t("二维码有效时间")
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.onSurfaceVariant
            }
            PillTabs {
                objectName: "my-qr-validity"
                width: parent.width
                labels: page.model.choices.map(choice => choice.label)
                selected: page.model.choices.findIndex(choice => choice.selected)
                onChanged: index => page.model.choose(page.model.choices[index].seconds)
            }
        }
    }
    Row {
        id: buttons
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
        spacing: 16
        FilledButton {
            objectName: "my-qr-save"
            implicitWidth: (page.width - 64) / 2
            text: L10n.t("保存图片")
            tip: L10n.t("保存二维码")
            onClicked: page.model.save()
        }
        FilledButton {
            objectName: "my-qr-scan"
            implicitWidth: (page.width - 64) / 2
            text: L10n.t("扫一扫")
            tip: L10n.t("扫码加好友")
            onClicked: page.scan()
        }
    }
}
