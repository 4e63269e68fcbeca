import QtQuick
import Sorvani.App

// The home while the identity has no current account.
Item {
    objectName: "mobile-no-account"
    signal addAccount()
    Column {
        anchors.centerIn: parent
        spacing: 8
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 84; height: 84; radius: 42
            color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "#E4E6E9"
            Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "👤"; font.pixelSize: 48 }
        }
        Item { width: 1; height: 8 }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.t("还没有账号")
            font.pixelSize: 20 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.t("添加账号以开始聊天")
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.outline
        }
        Item { width: 1; height: 20 }
        FilledButton {
            objectName: "mobile-add-account"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "＋ " + L10n.t("添加账号")
            tip: L10n.t("添加账号")
            onClicked: parent.parent.addAccount()
        }
    }
}
