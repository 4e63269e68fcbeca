import QtQuick
import Sorvani.App

// The phone's page of an account's contact-copy code, or of a started copy's
// progress on the receiving account.
Rectangle {
    id: page
    objectName: progress ? "mobile-contact-copy-progress" : "mobile-contact-copy"
    property bool progress: false
    default property alias body: content.data
    signal back()
    color: AppTheme.dark ? AppTheme.surface : "white"

    MobileAppBar {
        id: bar
        width: parent.width
        color: page.color
        title: page.progress ? L10n.t("复制联系人") : L10n.t("复制联系人到其他账号")
        onBack: page.back()
    }
    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Item {
            id: content
            x: 24
            y: 24
            width: page.width - 48
            implicitHeight: childrenRect.height
        }
    }
}
