import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// The moments page "朋友圈": the notices and compose buttons, the unread
// notices pill above the tiles of the timeline, newest first, and the empty
// state; pulling the list down refreshes. Shown means seen.
Rectangle {
    id: page
    objectName: "mobile-moments"
    required property MomentsPaneModel pane
    required property MomentTilesModel tiles
    signal back()
    color: AppTheme.dark ? AppTheme.surface : "white"

    component BarButton: ToolButton {
        id: barButton
        property string tip
        flat: true
        font.pixelSize: 20
        background: Rectangle { radius: 18; color: barButton.down ? AppTheme.desktopHover : "transparent" }
        ToolTip.text: tip
        ToolTip.visible: hovered
        Accessible.name: tip
    }

    MobileAppBar {
        id: bar
        width: parent.width
        title: page.pane.title
        onBack: page.back()
        actions: [
            BarButton {
                objectName: "moment-notices-entry"
                text: "🔔"
                tip: L10n.t("消息||朋友圈")
                onClicked: page.pane.openNotices()
            },
            BarButton {
                objectName: "moments-compose"
                text: "✎"
                tip: L10n.t("发朋友圈")
                onClicked: page.pane.openComposer()
            }
        ]
    }

    ListView {
        id: list
        objectName: "mobile-moment-tiles"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        model: page.tiles
        // Pulled down past the top and let go: a refresh.
        onDragEnded: if (contentY - originY < -64) page.pane.refresh()
        header: Item {
            width: ListView.view.width
            height: page.pane.unreadNotices > 0 ? pill.height + 20 : 0
            MomentNoticesPill {
                id: pill
                anchors.centerIn: parent
                visible: page.pane.unreadNotices > 0
                avatar: page.pane.pillAvatar
                text: page.pane.pillText
                onTapped: page.pane.openUnreadNotices()
            }
        }
        delegate: MomentTile {
            width: ListView.view.width
            tiles: page.tiles
            onActionsAsked: (button) => actionBar.openAt(button, key, likeLabel)
        }
        // Fills the height when there is nothing to show, so the pull still works.
        footer: Item {
            width: ListView.view.width
            height: list.count === 0 && page.pane.unreadNotices === 0 ? list.height : 0
            Column {
                objectName: "moments-empty"
                visible: parent.height > 0
                anchors.centerIn: parent
                width: parent.width - 64
                spacing: 10
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 72
                    height: 72
                    radius: 36
                    color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "#F2F3F5"
                    Text { anchors.centerIn: parent; textFormat: Text.PlainText; text: "🌅"; font.pixelSize: 32 }
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: L10n.t("还没有朋友圈")
                    font.bold: true
                    font.pixelSize: 17 * AppTheme.textScale
                    color: AppTheme.onSurface
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: page.pane.emptyText
                    font.pixelSize: 14 * AppTheme.textScale
                    color: AppTheme.outline
                }
            }
        }
    }

    MomentActionBar { id: actionBar; anchors.fill: parent; tiles: page.tiles }
    MomentCommentSheet {
        anchors.fill: parent
        input: page.tiles.commentInput
        onDismissed: page.tiles.closeCommentInput()
    }
}
