import QtQuick
import Sorvani.App

// "{p0}的朋友圈": the moments of a friend's profile feed as read-only tiles,
// or why there are none.
Rectangle {
    id: page
    objectName: "friend-moments-page"
    required property FriendFeedListModel list
    required property MomentTilesModel tiles
    signal back()
    color: AppTheme.dark ? AppTheme.surface : "white"

    MobileAppBar {
        id: bar
        width: parent.width
        title: page.list.title
        onBack: page.back()
    }
    ListView {
        id: moments
        objectName: "friend-moments-list"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        clip: true
        model: page.tiles
        delegate: MomentTile {
            width: ListView.view.width
            tiles: page.tiles
        }
    }
    Text {
        objectName: "friend-feed-empty"
        visible: moments.count === 0
        anchors.centerIn: parent
        width: parent.width - 64
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: page.list.emptyText
        font.pixelSize: 14 * AppTheme.textScale
        color: AppTheme.outline
    }
}
