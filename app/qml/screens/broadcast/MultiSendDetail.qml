import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The delivery details of one multi-send record in the desktop's side
// panel: the header with its close and delete buttons over the details.
Rectangle {
    id: page
    objectName: "multi-send-detail"
    required property MultiSendDetailListModel detail
    color: AppTheme.desktopPanel

    PanelHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: L10n.t("发送详情")
        canClose: true
        onClose: page.detail.close()
        actions: ChatIconButton {
            objectName: "multi-send-delete"
            text: "🗑"
            font.pixelSize: 20
            enabled: page.detail.canDelete
            tip: L10n.t("删除")
            onClicked: page.detail.deleteRecord()
        }
    }
    MultiSendDetailBody {
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        detail: page.detail
    }
}
