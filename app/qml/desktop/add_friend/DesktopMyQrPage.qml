import QtQuick
import Sorvani.App

// The "我的二维码" page of its own: the account's invite centred under the
// pane's header.
Rectangle {
    id: page
    objectName: "my-qr-page"
    required property MyQrModel model
    color: AppTheme.desktopPanel

    PanelHeader {
        id: header
        width: parent.width
        title: L10n.t("我的二维码")
    }
    Flickable {
        anchors { top: header.bottom; bottom: parent.bottom; left: parent.left; right: parent.right }
        contentWidth: width
        contentHeight: Math.max(height, qr.implicitHeight + 48)
        clip: true
        DesktopMyQr {
            id: qr
            model: page.model
            anchors.centerIn: parent
        }
    }
}
