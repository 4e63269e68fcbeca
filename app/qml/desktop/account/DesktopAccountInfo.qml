import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// One sub-account: avatar, username, nickname and note, the ways to its QR
// code, blacklist, chat transfer, contact copy and backups, and closing or
// deleting it.
PanePage {
    id: page
    objectName: "account-info"
    required property StackView pane
    property AccountInfoModel model: pane.screenPages.newAccountInfo(pane.homeModel, "", page)
    title: L10n.t("账号信息")
    canGoBack: StackView.index > 0
    onBack: pane.pop()

    Item {
        width: parent.width
        height: 80
        Rectangle {
            id: avatarHover
            anchors.centerIn: parent
            width: 56; height: 56; radius: 28
            color: avatarTap.hovered ? AppTheme.desktopHover : "transparent"
            HoverHandler { id: avatarTap; cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: page.model.editAvatar() }
            ChatAvatar {
                objectName: "account-avatar"
                anchors.centerIn: parent
                avatarRadius: 22
                seed: page.model.avatar.seed ?? ""
                label: page.model.avatar.label ?? ""
                picked: page.model.avatar.picked ?? ""
                picture: page.model.avatar.picture
            }
        }
    }
    Text {
        objectName: "account-username"
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: page.model.username
        elide: Text.ElideRight
        font.pixelSize: 21 * AppTheme.textScale
        font.bold: true
        color: AppTheme.onSurface
        bottomPadding: 16
    }
    Divider {}
    DesktopInfoRow {
        objectName: "account-nickname"
        icon: "✏"; title: L10n.t("昵称"); value: page.model.nicknameValue
        enabled: true; onTapped: page.model.editNickname()
    }
    DesktopInfoRow {
        objectName: "account-note"
        icon: "🏷"; title: L10n.t("备注"); value: page.model.noteValue
        enabled: true; onTapped: page.model.editNote()
    }
    DesktopInfoRow {
        objectName: "account-qr"
        icon: "▦"; title: L10n.t("我的二维码")
        enabled: true; onTapped: page.model.openQr()
    }
    DesktopInfoRow {
        objectName: "account-blacklist"
        icon: "⛔"; title: L10n.t("黑名单"); value: page.model.blacklistValue
        enabled: true; onTapped: page.pane.open(blacklistPage)
    }
    Divider {}
    DesktopInfoRow {
        objectName: "account-backup-create"
        icon: "⇄"; title: L10n.t("转移聊天记录")
        enabled: true; onTapped: page.model.openBackupCreate()
    }
    DesktopInfoRow {
        objectName: "account-contact-copy"
        icon: "👥"; title: L10n.t("复制联系人到其他账号")
        enabled: true; onTapped: page.pane.open(contactCopyPage)
    }
    DesktopInfoRow {
        objectName: "account-backup-records"
        icon: "🗄"; title: L10n.t("备份记录"); value: page.model.backupValue
        enabled: true; onTapped: page.model.openBackupRecords()
    }
    Divider {}
    DesktopInfoRow {
        objectName: "account-close"
        icon: "🚪"; title: L10n.t("关闭账号"); tint: AppTheme.error
        enabled: true; onTapped: page.model.closeAccount()
    }
    DesktopInfoRow {
        objectName: "account-delete"
        icon: "🗑"; title: L10n.t("删除账号"); tint: AppTheme.error
        enabled: true; onTapped: page.model.deleteAccount()
    }

    Component { id: blacklistPage; DesktopBlacklist { pane: page.pane } }
    Component { id: contactCopyPage; ContactCopyPage { pane: page.pane } }

    component Divider: Rectangle {
        width: parent ? parent.width - 40 : 0
        x: 20
        height: 1
        color: AppTheme.desktopBorder
    }
}
