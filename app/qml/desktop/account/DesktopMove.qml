import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// Which side of a device move this device is.
PanePage {
    id: page
    objectName: "move-page"
    required property StackView pane
    title: L10n.t("迁移账号和联系人")
    canGoBack: StackView.index > 0
    onBack: pane.pop()

    DesktopInfoRow {
        objectName: "move-out"
        icon: "▦"; title: L10n.t("迁移到新设备"); subtitle: L10n.t("在这台设备上显示二维码，用新设备扫码")
        enabled: true; onTapped: page.pane.open(moveOutPage)
    }
    DesktopInfoRow {
        objectName: "move-in"
        icon: "📋"; title: L10n.t("从旧设备迁移"); subtitle: L10n.t("在旧设备上点\"复制迁移码\"，粘贴到这里")
        enabled: true; onTapped: page.pane.open(moveInPage)
    }
    Text {
        textFormat: Text.PlainText
        x: 20
        width: parent.width - 40
        topPadding: 12
        text: L10n.t("迁移包含身份下全部账号的好友、群、黑名单和账号密钥，不含聊天记录。迁移后好友和群直接能聊，旧设备上的这些账号自动下线。")
        wrapMode: Text.Wrap
        font.pixelSize: 13 * AppTheme.textScale
        color: AppTheme.outline
    }

    Component { id: moveOutPage; DesktopMoveOut { pane: page.pane } }
    Component { id: moveInPage; DesktopMoveIn { pane: page.pane } }
}
