import QtQuick
import Sorvani.App

// The pushed page of one broadcast; its pane lives as long as the page.
Item {
    id: page
    objectName: "mobile-broadcast-" + key[1]
    required property ScreenPages screenPages
    required property HomeModel home
    property var key: []
    signal back()
    MobileBroadcastScreen {
        id: screen
        anchors.fill: parent
        pane: page.screenPages.newBroadcastPane(page.home, page.key[1], screen)
        onBack: page.back()
    }
}
