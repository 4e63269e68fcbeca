import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's page of one sub-account: its avatar, names, QR code and note;
// its blacklist; chat transfer, contact copy, backups and favorites; and
// closing or deleting it.
Rectangle {
    id: page
    objectName: "mobile-account-info"
    required property AccountInfoModel model
    required property HomeModel home
    signal back()
    color: AppTheme.settingsBackground

    Connections {
        target: page.model
        function onLeft() { page.back() }
    }

    MobileAppBar {
        id: bar
        width: parent.width
        title: L10n.t("账号信息")
        onBack: page.back()
        actions: ToolButton {
            objectName: "account-delete"
            flat: true
            background: Rectangle { radius: 18; color: parent.down ? AppTheme.desktopHover : "transparent" }
            contentItem: Text { textFormat: Text.PlainText; text: "🗑"; font.pixelSize: 18; color: AppTheme.error; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
            ToolTip.text: L10n.t("删除账号")
            ToolTip.visible: hovered
            Accessible.name: L10n.t("删除账号")
            onClicked: page.model.deleteAccount()
        }
    }
    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 36
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: content
            x: 12
            y: 12
            width: page.width - 24
            spacing: 12
            SettingsGroup {
                width: content.width
                SettingsRow {
                    objectName: "account-avatar-row"
                    width: parent.width
                    title: L10n.t("头像")
                    tappable: true
                    trailingElement: ChatAvatar {
                        avatarRadius: 18
                        seed: page.model.avatar.seed ?? ""
                        label: page.model.avatar.label ?? ""
                        picked: page.model.avatar.picked ?? ""
                        picture: page.model.avatar.picture
                    }
                    onTapped: page.model.editAvatar()
                }
                SettingsRow {
                    objectName: "account-nickname"
                    width: parent.width
                    title: L10n.t("昵称")
                    value: page.model.nicknameValue
                    tappable: true
                    onTapped: page.model.editNickname()
                }
                SettingsRow {
                    objectName: "account-username"
                    width: parent.width
                    title: L10n.t("用户名")
                    value: page.model.username
                    trailingElement: Item {}
                }
                SettingsRow {
                    objectName: "account-qr"
                    width: parent.width
                    title: L10n.t("我的二维码")
                    extraIcon: "qr"
                    tappable: true
                    onTapped: page.model.openQr()
                }
                SettingsRow {
                    objectName: "account-note"
                    width: parent.width
                    title: L10n.t("备注")
                    value: page.model.noteValue
                    tappable: true
                    onTapped: page.model.editNote()
                }
            }
            SettingsGroup {
                width: content.width
                SettingsRow {
                    objectName: "account-blacklist"
                    width: parent.width
                    title: L10n.t("黑名单")
                    value: page.model.blacklistValue
                    tappable: true
                    onTapped: page.home.open(["blacklist", page.model.uid])
                }
            }
            SettingsGroup {
                width: content.width
                SettingsRow {
                    objectName: "account-backup-create"
                    width: parent.width
                    title: L10n.t("转移聊天记录")
                    tappable: true
                    onTapped: page.model.openBackupCreate()
                }
                SettingsRow {
                    objectName: "account-contact-copy"
                    width: parent.width
                    title: L10n.t("复制联系人到其他账号")
                    tappable: true
                    onTapped: page.home.open(["contact-copy", page.model.uid])
                }
                SettingsRow {
                    objectName: "account-backup-records"
                    width: parent.width
                    title: L10n.t("备份记录")
                    value: page.model.backupValue
                    tappable: true
                    onTapped: page.model.openBackupRecords()
                }
                SettingsRow {
                    objectName: "account-favorites"
                    width: parent.width
                    title: L10n.t("收藏")
                    value: page.model.favoritesValue
                    tappable: true
                    onTapped: page.home.open(["favorites"])
                }
            }
            SettingsActionCard {
                objectName: "account-close"
                width: content.width
                label: L10n.t("关闭账号")
                onTapped: page.model.closeAccount()
            }
        }
    }
}
