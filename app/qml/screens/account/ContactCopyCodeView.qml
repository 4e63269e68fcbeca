import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The account's contact-copy code for another phone to scan: the QR with a
// countdown, faded once expired or scanned; "重新生成" after expiry.
Column {
    id: view
    objectName: "contact-copy-code"
    required property ContactCopyCodeModel model
    spacing: 14

    Text {
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: L10n.t("在另一台手机上，用要导入联系人的账号打开「添加好友」扫这个码")
        font.pixelSize: 15 * AppTheme.textScale
        color: AppTheme.onSurface
    }
    Text {
        objectName: "contact-copy-count"
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: view.model.contactsLine
        font.pixelSize: 13 * AppTheme.textScale
        color: AppTheme.onSurfaceVariant
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 264; height: 264; radius: 16
        color: "white"
        BusyIndicator { anchors.centerIn: parent; visible: view.model.code === ""; running: visible }
        AvatarQr {
            objectName: "contact-copy-qr"
            visible: view.model.code !== ""
            anchors.centerIn: parent
            size: 240
            text: view.model.code
            seed: view.model.sid
            label: view.model.name
            opacity: view.model.expired || view.model.used ? 0.15 : 1
        }
    }
    Row {
        objectName: "contact-copy-used"
        visible: view.model.used
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        Text { textFormat: Text.PlainText; text: "✓"; font.pixelSize: 18; font.bold: true; color: AppTheme.primary }
        Text {
            textFormat: Text.PlainText
            text: L10n.t("对方已扫码，联系人正在复制过去")
            font.pixelSize: 15 * AppTheme.textScale
            color: AppTheme.onSurface
        }
    }
    Column {
        visible: !view.model.used && view.model.expired && view.model.code !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10
        Text {
            objectName: "contact-copy-expired"
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.t("二维码已过期")
            font.pixelSize: 15 * AppTheme.textScale
            color: AppTheme.error
        }
        FilledButton {
            objectName: "contact-copy-regenerate"
            anchors.horizontalCenter: parent.horizontalCenter
            implicitHeight: 46
            text: L10n.t("重新生成")
            onClicked: view.model.regenerate()
        }
    }
    Text {
        objectName: "contact-copy-countdown"
        visible: !view.model.used && !view.model.expired
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: view.model.countdown
        font.pixelSize: 15 * AppTheme.textScale
        color: AppTheme.onSurface
    }
    Text {
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: L10n.t("只复制联系人，不带聊天记录和群。对方的联系人会收到好友申请，同意后成为好友。复制过程中请保持这台手机联网、App 打开")
        font.pixelSize: 12 * AppTheme.textScale
        lineHeight: 1.4
        color: AppTheme.onSurfaceVariant
    }
}
