import QtQuick
import Sorvani.App

// A page the mobile presentation has no page of its own for yet: the
// desktop pane of its key under a bar with the back button.
Rectangle {
    id: page
    objectName: "mobile-pane-" + key.join("-")
    required property QtObject appRoot
    required property QtObject home
    property var key: []
    signal back()
    color: AppTheme.desktopPanel

    MobileAppBar {
        id: bar
        width: parent.width
        onBack: page.back()
    }
    Loader {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        sourceComponent: {
            switch (page.key[0]) {
            case "settings": return page.key[1] === "qr" ? myQrPane : missingPane
            default: return missingPane
            }
        }
    }
    Component {
        id: myQrPane
        DesktopMyQrPage { id: myQrScreen; model: page.appRoot.newMyQr(false, myQrScreen) }
    }
    Component {
        id: missingPane
        DesktopEmpty { icon: "🚧"; text: L10n.t("此页面暂不可用") }
    }
}
