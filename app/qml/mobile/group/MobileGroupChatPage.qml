import QtQuick
import Sorvani.App

// The pushed page of one group; its pane lives as long as the page.
Item {
    id: page
    required property ScreenPages screenPages
    // The mobile home's HomeModel, where the group's other pages open.
    required property HomeModel home
    property string gid
    signal back()
    MobileGroupChatScreen {
        id: screen
        anchors.fill: parent
        pane: page.screenPages.newGroupPane(page.gid, screen)
        home: page.home
        onBack: page.back()
    }
}
