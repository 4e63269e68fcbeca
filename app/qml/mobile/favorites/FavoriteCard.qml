import QtQuick
import Sorvani.App

// One favorite on the phone's favorites page: its content by kind, then the
// sender and the date; a tick at the left while picking several.
Rectangle {
    id: card
    required property FavoritesScreenModel owner
    required property int index
    required property var model
    readonly property string kind: card.model.kind
    objectName: "fav-card-" + card.index
    height: content.height + 36 + footer.height
    radius: 12
    color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "white"

    Rectangle {
        id: check
        objectName: "fav-check-" + card.index
        visible: card.owner.multiSelect
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? 22 : 0
        height: 22
        radius: 11
        color: card.model.selected ? AppTheme.primary : "transparent"
        border.width: card.model.selected ? 0 : 1.5
        border.color: AppTheme.outline
        Text { anchors.centerIn: parent; visible: card.model.selected; textFormat: Text.PlainText; text: "✓"; color: "white"; font.pixelSize: 13 }
    }

    Item {
        id: content
        x: 14 + (check.visible ? check.width + 10 : 0)
        y: 14
        width: card.width - x - 14
        height: card.kind === "image" || card.kind === "video" ? 84
              : card.kind === "album" ? 64
              : card.kind === "audio" ? 40
              : Math.max(textColumn.implicitHeight, side.visible ? side.height : 0)
        Column {
            id: textColumn
            visible: !["image", "video", "album", "audio"].includes(card.kind)
            width: parent.width - (side.visible ? side.width + 10 : 0)
            spacing: 4
            Text {
                objectName: "fav-card-title"
                width: parent.width
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: card.kind === "text" ? 3 : card.kind === "note" ? 1 : 2
                text: card.model.title
                font.pixelSize: 15 * AppTheme.textScale
                font.bold: card.kind === "note"
                color: AppTheme.onSurface
            }
            Text {
                visible: card.model.subtitle !== ""
                width: parent.width
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: card.kind === "note" ? 2 : 1
                text: card.model.subtitle
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.outline
            }
        }
        FavoriteThumb {
            id: side
            visible: ["link", "file", "location"].includes(card.kind) || (card.kind === "note" && card.model.thumbs.length > 0)
            anchors.right: parent.right
            side: card.kind === "file" ? 48 : 64
            kind: card.kind === "note" ? "image" : card.kind
            thumb: card.kind === "note" ? card.model.thumbs[0] ?? "" : ""
        }
        FavoriteThumb {
            visible: card.kind === "image" || card.kind === "video"
            side: 84
            kind: card.kind
            thumb: card.model.thumbs[0] ?? ""
            duration: card.model.duration
        }
        Row {
            visible: card.kind === "album"
            spacing: 6
            Repeater {
                model: card.kind === "album" ? card.model.thumbs : []
                delegate: FavoriteThumb {
                    required property int index
                    required property string modelData
                    side: 64
                    kind: "image"
                    thumb: modelData
                    Rectangle {
                        visible: parent.index === 3 && card.model.more > 0
                        anchors.fill: parent
                        color: "#99000000"
                        Text { anchors.centerIn: parent; textFormat: Text.PlainText; text: "+" + card.model.more; color: "white"; font.pixelSize: 18 }
                    }
                }
            }
        }
        Rectangle {
            objectName: "fav-card-voice"
            visible: card.kind === "audio"
            readonly property bool playing: card.model.clip !== "" && card.owner.playingClip === card.model.clip
            width: 160
            height: 40
            radius: 10
            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
            Text {
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                text: (parent.playing ? "❚❚" : "▶") + "  " + card.model.duration
                font.pixelSize: 14 * AppTheme.textScale
                color: AppTheme.onSurface
            }
            TapHandler { enabled: !card.owner.picker; onTapped: card.owner.toggleVoice(card.index) }
        }
    }
    Row {
        id: footer
        x: content.x
        y: content.y + content.height + 12
        width: content.width
        spacing: 4
        Text { visible: card.kind === "note"; textFormat: Text.PlainText; text: "📝"; font.pixelSize: 12 }
        Text {
            width: parent.width - date.implicitWidth - 24
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: card.model.sender
            font.pixelSize: 12 * AppTheme.textScale
            color: AppTheme.outline
        }
        Text {
            id: date
            textFormat: Text.PlainText
            text: card.model.date
            font.pixelSize: 12 * AppTheme.textScale
            color: AppTheme.outline
        }
    }
}
