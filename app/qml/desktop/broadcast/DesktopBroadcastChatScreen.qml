import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The right-pane view of one broadcast: the frame with the broadcast's
// header, its time line of records and answers, the private-reply bar and
// the composer, and the members or a record's delivery details beside it.
DesktopChatFrame {
    id: screen
    objectName: "broadcast-screen"
    required property BroadcastPaneModel pane
    title: pane.title
    tag: pane.tag
    subtitle: pane.subtitle
    panelShown: pane.panel !== ""
    infoTooltip: pane.infoTooltip
    onInfo: pane.toggleInfo()
    dropModel: pane.dropArea

    avatar: BroadcastAvatar { objectName: "broadcast-avatar"; size: 20 }
    actions: [
        ChatIconButton {
            objectName: "broadcast-delete"
            visible: screen.pane.canDelete
            enabled: screen.pane.deleteEnabled
            text: "🗑"
            tip: L10n.t("删除通知")
            onClicked: screen.pane.deleteBroadcast()
        }
    ]
    banners: [
        ChatBanner {
            objectName: "store-banner"
            visible: screen.pane.storeBanner !== ""
            width: screen.width - (screen.panelShown ? 361 : 0)
            height: visible ? implicitHeight : 0
            text: screen.pane.storeBanner
        }
    ]
    body: [
        Text {
            textFormat: Text.PlainText
            objectName: "broadcast-explanation"
            visible: !screen.pane.hasItems
            anchors.centerIn: parent
            width: parent.width - 96
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: screen.pane.explanation
            color: AppTheme.outline
        },
        ChatMessageList {
            visible: screen.pane.hasItems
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
        sourceComponent: screen.pane.panel === "members" ? membersPanel
                       : screen.pane.panel === "detail" ? detailPanel : null
    }

    PrivateReplyBar {
        id: replyBar
        visible: screen.pane.replying
        text: screen.pane.replyText
        onClosed: screen.pane.cancelReply()
    }

    Component {
        id: membersPanel
        BroadcastMembersPanel { members: screen.pane.members }
    }
    Component {
        id: detailPanel
        MultiSendDetail { detail: screen.pane.detail }
    }
}
