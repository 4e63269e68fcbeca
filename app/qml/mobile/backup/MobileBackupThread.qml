import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's page of one backed-up chat, read only: its bar deletes it.
Rectangle {
    id: page
    objectName: "mobile-backup-thread"
    required property BackupThreadModel model
    signal back()
    color: AppTheme.surface

    MobileAppBar {
        id: bar
        width: parent.width
        title: page.model.title
        onBack: page.back()
        actions: ToolButton {
            objectName: "backup-thread-delete"
            flat: true
            text: "🗑"
            font.pixelSize: 18
            Accessible.name: L10n.t("删除")
            ToolTip.text: L10n.t("删除")
            ToolTip.visible: hovered
            background: Rectangle { radius: 18; color: parent.down ? AppTheme.desktopHover : "transparent" }
            onClicked: page.model.deleteThread()
        }
    }
    BackupThreadBody {
        anchors { top: bar.bottom; bottom: parent.bottom; left: parent.left; right: parent.right }
        model: page.model
    }
}
