import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// Above the phone's composer while replying: the reply arrow, the quote
// block ("回复 …", the summary or the picture's kind, and its thumbnail)
// and the close button that drops the reply.
Item {
    id: bar
    objectName: "reply-bar"
    property string title
    property string summary
    // kind ("image" or "video") and thumb (bytes); empty for other messages.
    property var media: ({})
    readonly property bool visual: media.kind === "image" || media.kind === "video"
    signal closed()
    width: parent ? parent.width : 0
    implicitHeight: Math.max(quote.implicitHeight, close.height) + 6

    Text {
        id: arrow
        objectName: "reply-bar-arrow"
        anchors { left: parent.left; leftMargin: 16; verticalCenter: quote.verticalCenter }
        textFormat: Text.PlainText
        text: "↩"
        font.pixelSize: 18
        color: AppTheme.primary
        // The arrow points back to the start edge.
        transform: Scale { origin.x: arrow.width / 2; xScale: L10n.rightToLeft ? -1 : 1 }
    }
    Item {
        id: quote
        anchors { left: arrow.right; leftMargin: 10; right: close.left; top: parent.top; topMargin: 6 }
        implicitHeight: Math.max(lines.implicitHeight, thumb.visible ? thumb.height : 0)
        Rectangle {
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: 2
            color: AppTheme.primary
        }
        Column {
            id: lines
            anchors { left: parent.left; leftMargin: 10; right: thumb.visible ? thumb.left : parent.right
                      rightMargin: thumb.visible ? 8 : 0; verticalCenter: parent.verticalCenter }
            Text {
                objectName: "reply-bar-title"
                width: parent.width
                text: bar.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 12.5 * AppTheme.textScale
                font.weight: Font.DemiBold
                color: AppTheme.primary
            }
            Row {
                visible: bar.visual
                spacing: 4
                Text {
                    textFormat: Text.PlainText
                    text: bar.media.kind === "video" ? "🎬" : "🖼"
                    font.pixelSize: 13 * AppTheme.textScale + 1
                    color: AppTheme.onSurfaceVariant
                }
                Text {
                    objectName: "reply-bar-kind"
                    width: Math.min(implicitWidth, lines.width - 24)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    text: bar.media.kind === "video" ? L10n.t("视频") : L10n.t("照片")
                    font.pixelSize: 13 * AppTheme.textScale
                    color: AppTheme.onSurfaceVariant
                }
            }
            EmojiLine {
                visible: !bar.visual
                width: parent.width
                fullText: bar.summary
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.onSurfaceVariant
            }
        }
        Rectangle {
            id: thumb
            objectName: "reply-thumb"
            visible: bar.visual
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            width: 40
            height: 40
            radius: 6
            color: AppTheme.surfaceContainerHighest
            Text {
                visible: !picture.ready
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: bar.media.kind === "video" ? "🎬" : "🖼"
                font.pixelSize: 18
                color: AppTheme.onSurfaceVariant
            }
            RoundedPicture {
                id: picture
                anchors.fill: parent
                bytes: bar.media.thumb || new ArrayBuffer(0)
                cornerRadius: 6
            }
            Text {
                visible: bar.media.kind === "video" && picture.ready
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: "▶"
                font.pixelSize: 14
                color: "white"
            }
        }
    }
    ChatIconButton {
        id: close
        objectName: "reply-bar-close"
        anchors { right: parent.right; rightMargin: 4; verticalCenter: quote.verticalCenter }
        text: "✕"
        tip: L10n.t("取消回复")
        onClicked: bar.closed()
    }
}
