import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// One moment in the right pane: author, text and its links, media, the
// undelivered keys, like and comment, the likes and comments, and the
// comment row at the bottom.
PanePage {
    id: page
    objectName: "moment-detail"
    required property MomentDetailModel model
    title: model.title
    actions: Row {
        spacing: 4
        ChatIconButton {
            objectName: "moment-detail-report"
            visible: !page.model.own
            text: "⚠"
            tip: L10n.t("举报")
            onClicked: page.model.report()
        }
        ChatIconButton {
            objectName: "moment-detail-delete"
            text: "🗑"
            tip: L10n.t("删除")
            onClicked: page.model.removeMoment()
        }
    }
    bottomBarShown: page.model.inputShown
    bottomBar: ColumnLayout {
        width: parent.width
        spacing: 4
        Text {
            objectName: "moment-comment-counter"
            Layout.alignment: Qt.AlignRight
            visible: page.model.counter !== ""
            textFormat: Text.PlainText
            text: page.model.counter
            font.pixelSize: 12 * AppTheme.textScale
            color: page.model.counterFull ? AppTheme.error : AppTheme.outline
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            TextField {
                id: input
                objectName: "comment-input"
                Layout.fillWidth: true
                placeholderText: page.model.hint
                maximumLength: 500
                text: page.model.draft
                font.pixelSize: 14 * AppTheme.textScale
                color: AppTheme.onSurface
                placeholderTextColor: AppTheme.outline
                onTextEdited: page.model.draft = text
                onAccepted: page.model.send()
                background: Rectangle { radius: 8; color: AppTheme.desktopRail; border.color: AppTheme.desktopBorder }
            }
            ChatIconButton {
                objectName: "comment-cancel-reply"
                visible: page.model.replying
                text: "✕"
                tip: L10n.t("取消")
                onClicked: page.model.cancelReply()
            }
            ConfirmButton {
                objectName: "comment-send"
                text: L10n.t("发送")
                enabled: page.model.canSend
                onClicked: page.model.send()
            }
        }
    }
    Connections {
        target: page.model
        function onFocusInput() { Qt.callLater(() => input.forceActiveFocus()) }
    }

    ColumnLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        visible: page.model.alive

        RowLayout {
            objectName: "moment-detail-author"
            spacing: 10
            ChatAvatar {
                avatarRadius: 22
                seed: page.model.avatar.seed ?? ""
                label: page.model.avatar.label ?? ""
                picked: page.model.avatar.picked ?? ""
                picture: page.model.avatar.picture
            }
            ColumnLayout {
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    text: page.model.name
                    font.bold: true
                    font.pixelSize: 15 * AppTheme.textScale
                    color: AppTheme.onSurface
                }
                Text {
                    objectName: "moment-detail-meta"
                    textFormat: Text.PlainText
                    text: page.model.meta
                    font.pixelSize: 12 * AppTheme.textScale
                    color: AppTheme.outline
                }
            }
            HoverHandler { cursorShape: page.model.authorOpens ? Qt.PointingHandCursor : Qt.ArrowCursor }
            TapHandler { onTapped: page.model.openAuthor() }
        }
        TextEdit {
            objectName: "moment-detail-text"
            Layout.fillWidth: true
            visible: text !== ""
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            text: page.model.text
            font.pixelSize: 15 * AppTheme.textScale
            color: AppTheme.onSurface
            selectionColor: AppTheme.primary
        }
        Flow {
            objectName: "moment-detail-links"
            Layout.fillWidth: true
            visible: page.model.links.length > 0
            spacing: 8
            Repeater {
                model: page.model.links
                delegate: Rectangle {
                    required property var modelData
                    required property int index
                    objectName: "moment-link-" + index
                    width: Math.min(chip.implicitWidth + 20, 260)
                    height: 28
                    radius: 14
                    color: AppTheme.desktopHover
                    Text {
                        id: chip
                        anchors { verticalCenter: parent.verticalCenter; left: parent.left; right: parent.right; margins: 10 }
                        textFormat: Text.PlainText
                        text: "🔗 " + parent.modelData.host
                        elide: Text.ElideRight
                        font.pixelSize: 13 * AppTheme.textScale
                        color: AppTheme.primary
                    }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    TapHandler { onTapped: page.model.openLink(parent.index) }
                }
            }
        }
        Flow {
            objectName: "moment-detail-media"
            Layout.fillWidth: true
            visible: page.model.media.length > 0
            spacing: 6
            Repeater {
                model: page.model.media
                delegate: MomentThumb {
                    required property var modelData
                    required property int index
                    objectName: "moment-media-" + index
                    side: page.model.mediaSide
                    thumb: modelData.thumb
                    video: modelData.video
                    duration: modelData.duration
                    tappable: true
                    onTapped: page.model.openMedia(index)
                }
            }
        }
        RowLayout {
            objectName: "moment-detail-unsent"
            visible: page.model.unsent !== ""
            spacing: 6
            Text { textFormat: Text.PlainText; text: "⚠"; color: AppTheme.error }
            Text {
                textFormat: Text.PlainText
                text: page.model.unsent
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.error
            }
            TextButton {
                objectName: "moment-detail-retry"
                text: L10n.t("重试")
                onClicked: page.model.retry()
            }
        }
        RowLayout {
            visible: !page.model.own
            spacing: 8
            TextButton {
                objectName: "moment-like"
                text: "♡ " + page.model.likeLabel
                onClicked: page.model.toggleLike()
            }
            TextButton {
                objectName: "moment-comment"
                text: "💬 " + L10n.t("评论")
                onClicked: page.model.startComment()
            }
        }
        MomentFeedback {
            Layout.fillWidth: true
            likers: page.model.likers
            comments: page.model.comments
            onCommentTapped: (cid) => page.model.tapComment(cid)
        }
    }
}
