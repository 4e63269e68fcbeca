import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The right-pane view of one 1:1 thread: the frame with the friend's header,
// the banners and pins, the message list and the composer.
DesktopChatFrame {
    id: screen
    objectName: "chat-screen"
    required property ChatPaneModel pane
    // Make the friend's page of the side panel and its feed rows, each owned
    // by the page it is given.
    property var makeFriendInfo: null
    property var makeFriendFeed: null
    title: pane.title
    tag: pane.tag
    subtitle: pane.subtitle
    panelShown: pane.showInfo
    infoTooltip: pane.infoTooltip
    onInfo: pane.toggleInfo()
    dropModel: pane.dropArea

    avatar: NudgeAvatar {
        canNudge: screen.pane.canNudge
        name: screen.pane.title
        onTapped: screen.pane.openInfo()
        onNudged: screen.pane.nudge()
        ChatAvatar {
            objectName: "chat-avatar"
            avatarRadius: 20
            seed: screen.pane.avatar.seed
            label: screen.pane.avatar.label
            picked: screen.pane.avatar.picked
            picture: screen.pane.avatar.picture
        }
    }
    actions: [
        ChatLinksButton {
            visible: screen.pane.hasLinks
            links: screen.pane.links
            onAboutToOpen: screen.pane.reloadLinks()
            onChosen: value => screen.pane.chooseLink(value)
        },
        ChatIconButton {
            objectName: "chat-video-call"
            visible: screen.pane.canCall
            text: "🎥"
            tip: L10n.t("视频通话")
            onClicked: screen.pane.startCall(true)
        },
        ChatIconButton {
            objectName: "chat-voice-call"
            visible: screen.pane.canCall
            text: "📞"
            tip: L10n.t("发起语音通话")
            onClicked: screen.pane.startCall(false)
        }
    ]
    banners: [
        Repeater {
            model: screen.pane.banners
            delegate: ChatBanner {
                required property string modelData
                width: screen.width - (screen.panelShown ? 361 : 0)
                text: modelData
            }
        },
        PinnedBar {
            visible: model.visible
            width: screen.width - (screen.panelShown ? 361 : 0)
            height: visible ? implicitHeight : 0
            model: screen.pane.pinned
        }
    ]
    body: [
        Text {
            textFormat: Text.PlainText
            objectName: "chat-local-only"
            visible: !screen.pane.hasMessages
            anchors.centerIn: parent
            width: parent.width - 120
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: screen.pane.localOnlyNotice
            color: AppTheme.outline
        },
        ChatMessageList {
            id: messages
            visible: screen.pane.hasMessages
            anchors { top: parent.top; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
            width: Math.min(parent.width, 920)
            model: screen.pane.messages
        }
    ]
    composer: Composer {
        width: screen.width - (screen.panelShown ? 361 : 0)
        model: screen.pane.composer
        replyBar: screen.pane.replying ? replyBar : null
    }
    panel: Loader {
        anchors.fill: parent
        active: screen.panelShown && screen.makeFriendInfo !== null
        sourceComponent: DesktopFriendInfo {
            id: friendInfo
            model: screen.makeFriendInfo(friendInfo)
            feed: screen.makeFriendFeed !== null ? screen.makeFriendFeed(friendInfo) : null
        }
    }

    ChatReplyBar {
        id: replyBar
        visible: screen.pane.replying
        title: screen.pane.replyTitle
        summary: screen.pane.replySummary
        onClosed: screen.pane.cancelReply()
    }

    Connections {
        target: screen.pane
        function onJumpRequested(row, reveal) { messages.scrollToRow(row, reveal) }
    }
}
