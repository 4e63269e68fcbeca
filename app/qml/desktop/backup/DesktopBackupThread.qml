import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// One backed-up chat, read only: the search and the bubbles it keeps,
// newest at the bottom; right-click copies a text, the header deletes it.
Rectangle {
    id: page
    objectName: "backup-thread"
    required property BackupThreadModel model
    color: AppTheme.desktopPanel

    PanelHeader {
        id: header
        width: parent.width
        title: page.model.title
        canGoBack: true
        onBack: page.model.back()
        actions: Text {
            objectName: "backup-thread-delete"
            textFormat: Text.PlainText
            text: "🗑"
            font.pixelSize: 18
            color: AppTheme.onSurfaceVariant
            ToolTip.visible: deleteHover.hovered
            ToolTip.text: L10n.t("删除")
            HoverHandler { id: deleteHover }
            TapHandler { onTapped: page.model.deleteThread() }
            Accessible.role: Accessible.Button
            Accessible.name: L10n.t("删除")
            Accessible.onPressAction: page.model.deleteThread()
        }
    }
    BackupThreadBody {
        anchors { top: header.bottom; bottom: parent.bottom; left: parent.left; right: parent.right }
        model: page.model
    }
}
