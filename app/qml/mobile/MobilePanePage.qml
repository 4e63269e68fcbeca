import QtQuick
import Sorvani.App

// A key the phone has no page for: its bar with the back button over
// "此页面暂不可用".
Rectangle {
    id: page
    objectName: "mobile-pane-" + key.join("-")
    property var key: []
    signal back()
    color: AppTheme.desktopPanel

    MobileAppBar {
        id: bar
        width: parent.width
        onBack: page.back()
    }
    EmptyState {
        anchors { centerIn: parent; verticalCenterOffset: bar.height / 2 }
        icon: "🚧"
        text: L10n.t("此页面暂不可用")
    }
}
