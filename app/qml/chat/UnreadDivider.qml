import QtQuick
import Sorvani.App

// The pill above the first unread message.
Item {
    objectName: "unread-divider"
    implicitWidth: pill.width
    implicitHeight: pill.height + 16

    Rectangle {
        id: pill
        anchors.centerIn: parent
        width: row.implicitWidth + 24
        height: row.implicitHeight + 8
        radius: 12
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "white"
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: "↓"
                color: AppTheme.outline
                font.pixelSize: 12
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("以下为新消息")
                textFormat: Text.PlainText
                color: AppTheme.outline
                font.pixelSize: 12 * AppTheme.textScale
            }
        }
    }
}
