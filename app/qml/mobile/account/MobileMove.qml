import QtQuick
import Sorvani.App

// The phone's "迁移账号和联系人": which side of a device move this device is.
Rectangle {
    id: page
    objectName: "mobile-move"
    required property HomeModel home
    signal back()
    color: AppTheme.settingsBackground

    MobileAppBar { id: bar; width: parent.width; color: page.color; title: L10n.t("迁移账号和联系人"); onBack: page.back() }
    Column {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; margins: 12; topMargin: 0 }
        SectionLabel { text: L10n.t("扫码迁移") }
        SettingsGroup {
            width: parent.width
            SettingsRow {
                objectName: "move-out"
                width: parent.width
                title: L10n.t("迁移到新设备")
                subtitle: L10n.t("在这台设备上显示二维码，用新设备扫码")
                tappable: true
                onTapped: page.home.open(["settings", "move-out"])
            }
            SettingsRow {
                objectName: "move-in"
                width: parent.width
                title: L10n.t("从旧设备迁移")
                subtitle: L10n.t("在旧设备上点\"复制迁移码\"，粘贴到这里")
                tappable: true
                onTapped: page.home.open(["settings", "move-in"])
            }
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            leftPadding: 4
            rightPadding: 4
            topPadding: 12
            text: L10n.t("迁移包含身份下全部账号的好友、群、黑名单和账号密钥，不含聊天记录。迁移后好友和群直接能聊，旧设备上的这些账号自动下线。")
            wrapMode: Text.Wrap
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.outline
        }
    }
}
