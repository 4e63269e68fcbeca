import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// The mobile page of one 1:1 thread over the pane's model: the bar with
// the friend's name and the call buttons, the banners, the pinned bar, the
// message list (or the local-only note) and the composer.
Rectangle {
    id: screen
    objectName: "mobile-chat-screen"
    required property ChatPaneModel pane
    signal back()
    signal openFriend()
    color: AppTheme.dark ? AppTheme.surface : "#F2F3F5"

    MobileAppBar {
        id: bar
        width: parent.width
        title: screen.pane.title
        titleTappable: true
        onBack: screen.back()
        onTitleTapped: screen.openFriend()
        titleExtras: [
            BroadcastTag { visible: screen.pane.tag !== ""; anchors.verticalCenter: parent ? parent.verticalCenter : undefined }
        ]
        actions: [
            ChatIconButton {
                objectName: "chat-voice-call"
                visible: screen.pane.canCall
                text: "📞"
                tip: L10n.t("发起语音通话")
                onClicked: screen.pane.startCall(false)
            },
            ChatIconButton {
                objectName: "chat-video-call"
                visible: screen.pane.canCall
                text: "🎥"
                tip: L10n.t("视频通话")
                onClicked: screen.pane.startCall(true)
            },
            ChatLinksButton {
                visible: screen.pane.hasLinks
                links: screen.pane.links
                onAboutToOpen: screen.pane.reloadLinks()
                onChosen: value => screen.pane.chooseLink(value)
            }
        ]
    }

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        spacing: 0

        Repeater {
            model: screen.pane.banners
            delegate: ChatBanner {
                required property string modelData
                Layout.fillWidth: true
                text: modelData
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            TapHandler { onTapped: composer.field.focus = false }

            Text {
                objectName: "chat-local-only"
                visible: !screen.pane.hasMessages
                anchors.centerIn: parent
                width: parent.width - 120
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: screen.pane.localOnlyNotice
                color: AppTheme.outline
            }
            ChatMessageList {
                id: messages
                visible: screen.pane.hasMessages
                anchors.fill: parent
                leftMargin: 12
                rightMargin: 12
                topMargin: pinnedBar.visible ? 64 : 8
                bottomMargin: 8
                spacing: 0
                model: screen.pane.messages
                delegate: MobileMessageRow {
                    listView: messages
                    friendAvatar: screen.pane.avatar
                    friendName: screen.pane.title
                    canNudge: screen.pane.canNudge
                    onFriendTapped: screen.openFriend()
                    onNudged: screen.pane.nudge()
                }
            }
            PinnedBar {
                id: pinnedBar
                visible: model.visible
                width: parent.width
                height: visible ? implicitHeight : 0
                model: screen.pane.pinned
            }
        }

        MobileComposer {
            id: composer
            Layout.fillWidth: true
            model: screen.pane.composer
            replyBar: screen.pane.replying ? replyBar : null
        }
    }

    MobileReplyBar {
        id: replyBar
        visible: screen.pane.replying
        title: screen.pane.replyTitle
        summary: screen.pane.replySummary
        media: screen.pane.replyMedia
        onClosed: screen.pane.cancelReply()
    }

    Connections {
        target: screen.pane
        function onJumpRequested(row, reveal) { messages.scrollToRow(row, reveal) }
    }
}
