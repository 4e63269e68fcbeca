import QtQuick
import Sorvani.App

// The right pane while nothing is open.
Rectangle {
    objectName: "pane-placeholder"
    color: AppTheme.desktopRail
    Column {
        anchors.centerIn: parent
        spacing: 12
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96; height: 96; radius: 48
            color: "#12D799"
            Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "💬"; font.pixelSize: 48 }
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Sorvani Chat"
            font.pixelSize: 28 * AppTheme.textScale
            font.weight: Font.Light
            color: AppTheme.onSurface
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.t("从左边选一个会话开始聊天")
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.outline
        }
    }
    Text {
        textFormat: Text.PlainText
        anchors { bottom: parent.bottom; bottomMargin: 24; horizontalCenter: parent.horizontalCenter }
        text: "🔒 " + L10n.t("端到端加密")
        font.pixelSize: 12 * AppTheme.textScale
        color: AppTheme.outline
    }
}
