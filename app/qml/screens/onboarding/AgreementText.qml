import QtQuick
import Sorvani.App

// "我已阅读并同意《用户协议》和《隐私协议》", the two names opening their pages.
Text {
    textFormat: Text.StyledText
    font.pixelSize: 13 * AppTheme.textScale
    color: AppTheme.onSurfaceVariant
    linkColor: AppTheme.primary
    wrapMode: Text.Wrap
    text: L10n.t("我已阅读并同意") + "<a href=\"terms\">" + L10n.t("《用户协议》") + "</a>" + L10n.t("和")
          + "<a href=\"privacy\">" + L10n.t("《隐私协议》") + "</a>"
    onLinkActivated: link => Qt.openUrlExternally(link === "terms" ? "https://sorvani.chat/terms" : "https://sorvani.chat/privacy")
    HoverHandler { cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
