import QtQuick
import Sorvani.App

// "详情": one moment as a full tile with its actions, likes and comments;
// the page goes back by itself once the moment is gone.
Rectangle {
    id: page
    objectName: "mobile-moment-detail"
    required property MomentTilesModel tiles
    signal back()
    color: AppTheme.dark ? AppTheme.surface : "white"

    MobileAppBar {
        id: bar
        width: parent.width
        title: L10n.t("详情")
        onBack: page.back()
    }
    ListView {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        clip: true
        model: page.tiles
        delegate: MomentTile {
            width: ListView.view.width
            tiles: page.tiles
            onActionsAsked: (button) => actionBar.openAt(button, key, likeLabel)
        }
    }
    MomentActionBar { id: actionBar; anchors.fill: parent; tiles: page.tiles }
    MomentCommentSheet {
        anchors.fill: parent
        input: page.tiles.commentInput
        onDismissed: page.tiles.closeCommentInput()
    }
}
