import QtQuick
import Sorvani.App

// The pushed page of one 1:1 thread; its pane lives as long as the page.
Item {
    id: page
    required property ScreenPages screenPages
    // The mobile home's HomeModel, where the friend's page opens.
    required property HomeModel home
    property string sid
    property string noticeId
    signal back()
    MobileChatScreen {
        id: screen
        anchors.fill: parent
        pane: page.screenPages.newChatPane(page.sid, page.noticeId, screen)
        onBack: page.back()
        onOpenFriend: page.home.open(["friend", page.sid])
    }
}
