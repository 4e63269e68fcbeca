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
            case "new": return addFriendPane
            default: return missingPane
            }
        }
    }
    Component {
        id: addFriendPane
        DesktopAddFriend {
            id: addFriendScreen
            model: page.appRoot.newAddFriend(page.home, addFriendScreen)
            myQr: page.appRoot.newMyQr(true, addFriendScreen)
        }
    }
    Component {
        id: missingPane
        DesktopEmpty { icon: "🚧"; text: L10n.t("此页面暂不可用") }
    }
}
