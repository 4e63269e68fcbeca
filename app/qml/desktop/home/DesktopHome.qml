import QtQuick
import Sorvani.App

// The home once an identity is current (filled in by the home's own model).
Rectangle {
    objectName: "home"
    required property ApplicationRoot appRoot
    color: AppTheme.desktopPanel
    DesktopEmpty { anchors.centerIn: parent; icon: "💬"; text: L10n.t("从左边选一个会话开始聊天") }
}
