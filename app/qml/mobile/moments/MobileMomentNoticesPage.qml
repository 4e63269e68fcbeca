import QtQuick
import Sorvani.App

// "消息||朋友圈": the notices list under the page's bar; a notice opens its
// moment's page. Covered by that page, it marks nothing read.
Rectangle {
    id: page
    objectName: "mobile-moment-notices"
    required property MomentNoticesModel model
    property bool onTop: true
    signal back()
    color: AppTheme.dark ? AppTheme.surface : "white"
    Binding { target: page.model; property: "current"; value: page.onTop }

    MobileAppBar {
        id: bar
        width: parent.width
        title: page.model.title
        onBack: page.back()
    }
    MomentNoticesList {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        model: page.model
    }
}
