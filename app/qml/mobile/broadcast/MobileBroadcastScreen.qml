import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// The phone's page of one broadcast over its pane's model: the bar with the
// title, the tag and the recipients' count, the delete button, the time
// line of records and answers in the phone's rows (or the explanation) over
// the uploads still going as the phone's framed tiles, the private-reply bar
// and the composer. A record's details are a page of their own above it.
Rectangle {
    id: screen
    objectName: "mobile-broadcast-screen"
    required property BroadcastPaneModel pane
    signal back()
    color: AppTheme.dark ? AppTheme.surface : "#F2F3F5"

    MobileAppBar {
        id: bar
        width: parent.width
        title: screen.pane.title
        onBack: screen.back()
        titleExtras: [
            BroadcastTag { anchors.verticalCenter: parent ? parent.verticalCenter : undefined }
        ]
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
    }
    Text {
        id: subtitle
        objectName: "broadcast-subtitle"
        anchors { top: bar.bottom; topMargin: -10; horizontalCenter: parent.horizontalCenter }
        textFormat: Text.PlainText
        text: screen.pane.subtitle
        font.pixelSize: 12 * AppTheme.textScale
        color: AppTheme.outline
    }

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; top: subtitle.bottom; topMargin: 6; bottom: parent.bottom }
        spacing: 0

        ChatBanner {
            objectName: "store-banner"
            visible: screen.pane.storeBanner !== ""
            Layout.fillWidth: true
            text: screen.pane.storeBanner
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            TapHandler { onTapped: composer.field.focus = false }
            Text {
                objectName: "broadcast-explanation"
                visible: !screen.pane.hasItems
                anchors.centerIn: parent
                width: parent.width - 80
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: screen.pane.explanation
                color: AppTheme.outline
            }
            // The rows of a group's page: a member's answer carries its sender.
            ChatMessageList {
                id: messages
                visible: screen.pane.hasItems
                anchors.fill: parent
                leftMargin: 12
                rightMargin: 12
                topMargin: 8
                bottomMargin: 8
                spacing: 0
                model: screen.pane.messages
                delegate: MobileMessageRow {
                    listView: messages
                    groupRows: true
                }
            }
        }

        MobileComposer {
            id: composer
            Layout.fillWidth: true
            model: screen.pane.composer
            replyBar: screen.pane.replying ? replyBar : null
        }
    }

    PrivateReplyBar {
        id: replyBar
        visible: screen.pane.replying
        text: screen.pane.replyText
        onClosed: screen.pane.cancelReply()
    }
}
