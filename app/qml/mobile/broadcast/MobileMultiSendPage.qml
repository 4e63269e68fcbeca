import QtQuick
import Sorvani.App

// The phone's page of one multi-send record's delivery details ("消息多发"),
// pushed over the broadcast from the record's footer or menu: the bar with
// the back and delete buttons over the details. Its model goes with it.
Rectangle {
    id: page
    objectName: "mobile-multi-send"
    required property MobilePages mobilePages
    property var key: []
    signal back()
    // Made once the key is set; none for a record gone meanwhile.
    property MultiSendDetailListModel detail: null
    Component.onCompleted: detail = mobilePages.newMobileMultiSendDetail(key[2], page)
    color: AppTheme.dark ? AppTheme.surface : "#F2F3F5"

    MobileAppBar {
        id: bar
        width: parent.width
        title: L10n.t("消息多发")
        onBack: page.back()
        actions: [
            ChatIconButton {
                objectName: "multi-send-delete"
                visible: page.detail !== null
                enabled: page.detail !== null && page.detail.canDelete
                text: "🗑"
                tip: L10n.t("删除")
                onClicked: page.detail.deleteRecord()
            }
        ]
    }
    Loader {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        active: page.detail !== null
        sourceComponent: MultiSendDetailBody { detail: page.detail; avatarRadius: 20; statusIcons: true }
    }
}
