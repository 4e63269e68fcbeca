import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// The phone's page of one group over the group pane's model: the bar with
// the group's name (a tap opens its info), the call menu and the links,
// the store, call and proposals banners, the pinned bar, the message list
// (or the local-only note), and the composer or the note that replaces it
// once the group can no longer be written to. The people and pages the
// pane would show beside its messages are pages of their own here.
Rectangle {
    id: screen
    objectName: "mobile-group-screen"
    required property GroupPaneModel pane
    required property HomeModel home
    signal back()
    color: AppTheme.dark ? AppTheme.surface : "#F2F3F5"

    function openPage(key) { screen.home.open(key) }

    MobileAppBar {
        id: bar
        width: parent.width
        title: screen.pane ? screen.pane.title : ""
        titleTappable: screen.pane !== null
        onBack: screen.back()
        onTitleTapped: screen.openPage(["group-info", screen.pane.gid])
        titleExtras: [
            KindTag {
                objectName: "group-tag"
                visible: screen.pane !== null
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                label: screen.pane ? screen.pane.tag : ""
            }
        ]
        actions: [
            ChatIconButton {
                id: callButton
                objectName: "group-call-menu"
                visible: screen.pane !== null && screen.pane.canCall
                text: "🎥▾"
                tip: L10n.t("通话")
                onClicked: callMenu.open()
                PopoverMenu {
                    id: callMenu
                    y: callButton.height
                    x: callButton.width - width
                    entries: [
                        { id: "voice", label: L10n.t("语音通话"), icon: "📞" },
                        null,
                        { id: "video", label: L10n.t("视频通话"), icon: "🎥" }
                    ]
                    onChosen: id => screen.pane.startCall(id === "video")
                }
            },
            ChatLinksButton {
                visible: screen.pane !== null && screen.pane.hasLinks
                links: screen.pane ? screen.pane.links : null
                onAboutToOpen: screen.pane.reloadLinks()
                onChosen: value => screen.pane.chooseLink(value)
            }
        ]
    }

    ColumnLayout {
        visible: screen.pane !== null
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        spacing: 0

        ChatBanner {
            objectName: "store-banner"
            visible: screen.pane.storeBanner !== ""
            Layout.fillWidth: true
            text: screen.pane.storeBanner
        }
        ChatBanner {
            objectName: "group-call-banner"
            visible: screen.pane.callBanner !== ""
            Layout.fillWidth: true
            primary: true
            tappable: true
            icon: screen.pane.callVideo ? "🎥" : "📞"
            text: screen.pane.callBanner
            onTapped: screen.pane.joinCall()
        }
        ChatBanner {
            objectName: "group-proposals-banner"
            visible: screen.pane.proposalsBanner !== ""
            Layout.fillWidth: true
            tappable: true
            icon: "🗳"
            text: screen.pane.proposalsBanner + "  ›"
            onTapped: screen.openPage(["group-proposals", screen.pane.gid])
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
                text: L10n.t("消息只保存在本机，换设备不会恢复")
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
                    groupRows: true
                    canNudge: screen.pane.usable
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
            visible: screen.pane.closedNote === ""
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? implicitHeight : 0
            model: screen.pane.composer
            replyBar: screen.pane.replying ? replyBar : null
        }
        Rectangle {
            objectName: "group-closed-note"
            visible: screen.pane.closedNote !== ""
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? note.implicitHeight + 40 : 0
            color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "white"
            Text {
                id: note
                objectName: "group-closed-text"
                anchors { left: parent.left; right: parent.right; margins: 16; verticalCenter: parent.verticalCenter }
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: screen.pane.closedNote
                color: AppTheme.onSurfaceVariant
            }
        }
    }

    MobileReplyBar {
        id: replyBar
        visible: screen.pane !== null && screen.pane.replying
        title: screen.pane ? screen.pane.replyTitle : ""
        summary: screen.pane ? screen.pane.replySummary : ""
        media: screen.pane ? screen.pane.replyMedia : ({})
        onClosed: screen.pane.cancelReply()
    }

    Connections {
        target: screen.pane
        function onJumpRequested(row, reveal) { messages.scrollToRow(row, reveal) }
        // The pane's side pages (a sender tapped, the info, the proposals)
        // are pushed pages here; the pane itself keeps none open.
        function onChanged() {
            const side = screen.pane.sidePage
            if (side === "") return
            const sid = screen.pane.sideSid
            screen.pane.closeSidePage()
            if (side === "friend") screen.openPage(["friend", sid])
            else if (side === "member") screen.openPage(["group-member", screen.pane.gid, sid])
            else screen.openPage(["group-" + side, screen.pane.gid])
        }
    }
}
