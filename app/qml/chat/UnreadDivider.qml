import QtQuick
import Sorvani.App

// The pill above the first unread message. A list row holds one for each
// message but makes its pill only while it is shown: the rows of a screen lay
// out no text they do not show.
Item {
    id: divider
    objectName: "unread-divider"
    property bool shown: true
    visible: shown
    implicitWidth: pill.item ? pill.item.width : 0
    implicitHeight: pill.item ? pill.item.height + 16 : 0

    Loader {
        id: pill
        active: divider.shown
        anchors.centerIn: parent
        sourceComponent: pillComponent
    }

    Component {
        id: pillComponent
        Rectangle {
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
}
