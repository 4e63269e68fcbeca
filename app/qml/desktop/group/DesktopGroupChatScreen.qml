import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The right-pane view of one group: the frame with the group's header, the
// call, pinned and proposals banners, the message list and the composer, or
// the note that replaces it once the group can no longer be used.
DesktopChatFrame {
    id: screen
    objectName: "group-screen"
    required property GroupPaneModel pane
    // Make the side panel's pages, each owned by the page it is given: a friend
    // opened from the list with the friend's feed rows, the group's info, a
    // member who is not a friend, the group's proposals.
    property var makeFriendInfo: null
    property var makeFriendFeed: null
    property var makeGroupInfo: null
    property var makeMemberInfo: null
    property var makeGroupProposals: null
    readonly property real mainWidth: screen.width - (screen.panelShown ? 361 : 0)
    title: pane.title
    tag: pane.tag
    subtitle: pane.subtitle
    panelShown: pane.sidePage !== ""
    infoTooltip: panelShown ? L10n.t("关闭") : L10n.t("信息")
    onInfo: pane.toggleInfo()
    dropModel: pane.dropArea

    avatar: ChatAvatar {
        objectName: "group-avatar"
        avatarRadius: 20
        rounded: true
        seed: screen.pane.avatar.seed
        label: screen.pane.avatar.label
        picked: screen.pane.avatar.picked
        picture: screen.pane.avatar.picture
    }
    actions: [
        ChatLinksButton {
            visible: screen.pane.hasLinks
            links: screen.pane.links
            onAboutToOpen: screen.pane.reloadLinks()
            onChosen: value => screen.pane.chooseLink(value)
        },
        ChatIconButton {
            objectName: "group-video-call"
            visible: screen.pane.canCall
            text: "🎥"
            tip: L10n.t("视频通话")
            onClicked: screen.pane.startCall(true)
        },
        ChatIconButton {
            objectName: "group-voice-call"
            visible: screen.pane.canCall
            text: "📞"
            tip: L10n.t("语音通话")
            onClicked: screen.pane.startCall(false)
        }
    ]
    banners: [
        ChatBanner {
            objectName: "store-banner"
            visible: screen.pane.storeBanner !== ""
            width: screen.mainWidth
            height: visible ? implicitHeight : 0
            text: screen.pane.storeBanner
        },
        ChatBanner {
            objectName: "group-call-banner"
            visible: screen.pane.callBanner !== ""
            width: screen.mainWidth
            height: visible ? implicitHeight : 0
            primary: true
            tappable: true
            icon: screen.pane.callVideo ? "🎥" : "📞"
            text: screen.pane.callBanner
            onTapped: screen.pane.joinCall()
        },
        PinnedBar {
            visible: model.visible
            width: screen.mainWidth
            height: visible ? implicitHeight : 0
            model: screen.pane.pinned
        },
        ChatBanner {
            objectName: "group-proposals-banner"
            visible: screen.pane.proposalsBanner !== ""
            width: screen.mainWidth
            height: visible ? implicitHeight : 0
            tappable: true
            icon: "🗳"
            text: screen.pane.proposalsBanner
            onTapped: screen.pane.openProposals()
        }
    ]
    body: [
        ChatMessageList {
            id: messages
            visible: screen.pane.hasMessages
            anchors { top: parent.top; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
            width: Math.min(parent.width, 920)
            model: screen.pane.messages
        }
    ]
    composer: [
        Composer {
            visible: screen.pane.closedNote === ""
            width: screen.mainWidth
            height: visible ? implicitHeight : 0
            model: screen.pane.composer
            replyBar: screen.pane.replying ? replyBar : null
        },
        Rectangle {
            objectName: "group-closed-note"
            visible: screen.pane.closedNote !== ""
            width: screen.mainWidth
            height: visible ? note.implicitHeight + 32 : 0
            color: AppTheme.surfaceContainerHighest
            Text {
                id: note
                textFormat: Text.PlainText
                anchors { left: parent.left; right: parent.right; margins: 16; verticalCenter: parent.verticalCenter }
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: screen.pane.closedNote
                color: AppTheme.onSurfaceVariant
            }
        }
    ]
    panel: [
        Repeater {
            // One page per person opened: another sender gets a fresh one.
            model: screen.pane.sidePage === "friend" && screen.makeFriendInfo !== null ? [screen.pane.sideSid] : []
            delegate: DesktopFriendInfo {
                id: friendInfo
                required property string modelData
                anchors.fill: parent
                model: screen.makeFriendInfo(modelData, friendInfo)
                feed: screen.makeFriendFeed !== null ? screen.makeFriendFeed(modelData, friendInfo) : null
            }
        },
        Repeater {
            model: screen.pane.sidePage === "info" && screen.makeGroupInfo !== null ? [screen.pane.gid] : []
            delegate: DesktopGroupInfo {
                id: groupInfo
                required property string modelData
                anchors.fill: parent
                model: screen.makeGroupInfo(groupInfo)
                onClosed: screen.pane.closeSidePage()
                onProposalsOpened: screen.pane.openProposals()
            }
        },
        Repeater {
            // One page per member opened, as for friends.
            model: screen.pane.sidePage === "member" && screen.makeMemberInfo !== null ? [screen.pane.sideSid] : []
            delegate: DesktopMemberInfo {
                id: memberInfo
                required property string modelData
                anchors.fill: parent
                model: screen.makeMemberInfo(modelData, memberInfo)
                onClosed: screen.pane.closeSidePage()
            }
        },
        Repeater {
            model: screen.pane.sidePage === "proposals" && screen.makeGroupProposals !== null ? [screen.pane.gid] : []
            delegate: DesktopGroupProposals {
                id: groupProposals
                required property string modelData
                anchors.fill: parent
                model: screen.makeGroupProposals(groupProposals)
                // Back to the group's info, the panel's first page.
                // Closing first ends this page, so the pane is held here.
                onClosed: {
                    const pane = screen.pane
                    pane.closeSidePage()
                    pane.toggleInfo()
                }
            }
        }
    ]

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
