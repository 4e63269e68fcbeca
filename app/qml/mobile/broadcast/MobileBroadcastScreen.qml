import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// The phone's page of one broadcast over its pane's model: the bar with the
// title, the tag and the recipients' count, the delete button, the time
// line of records and answers (or the explanation) over the uploads still
// going as the phone's framed tiles, the private-reply bar and the
// composer. A record's details fill the page over it.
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
            ChatMessageList {
                id: messages
                visible: screen.pane.hasItems
                anchors.fill: parent
                model: screen.pane.messages
                // The phone's framed tiles with their rings, in the colour of the page's own bubbles.
                uploadRow: Component {
                    MobileOutboxRow {
                        layout: parent.phoneLayout
                        rowKey: parent.rowKey
                        // The list goes first when the page does.
                        frameColor: messages ? messages.model.bubbleColors(AppTheme.dark).outgoing : "transparent"
                        onTileTapped: (tile, x, y) => messages.model.tapOutboxTile(parent.rowIndex, tile, x, y)
                    }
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

    Loader {
        anchors.fill: parent
        active: screen.pane.panel === "detail"
        sourceComponent: MultiSendDetail { detail: screen.pane.detail }
    }
}
