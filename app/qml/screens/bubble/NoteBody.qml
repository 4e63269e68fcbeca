import QtQuick
import Sorvani.App

// A note someone sent or we sent: its title, "笔记" with a spinner while it
// opens, and its picture; a click opens it read-only. Narrower than the
// bubble's room, so a long title ends in an ellipsis inside it.
Item {
    id: noteItem
    required property MessageBubbleModel model
    required property var colors
    required property real maxWidth
    objectName: "bubble-note"
    readonly property bool hasPicture: notePicture.ready
    width: Math.min(240, maxWidth)
    height: Math.max(noteColumn.implicitHeight, hasPicture ? 52 : 0) + 8
    Column {
        id: noteColumn
        // At the start edge, the picture at the end one.
        anchors.left: parent.left
        y: 4
        width: parent.width - (noteItem.hasPicture ? 62 : 0)
        spacing: 4
        Text {
            objectName: "note-title"
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: noteItem.model.noteTitle
            font.pixelSize: 16 * AppTheme.textScale
            font.weight: Font.DemiBold
            color: noteItem.colors.text
        }
        Row {
            objectName: "note-kind"
            anchors.left: parent.left
            spacing: 4
            Text {
                textFormat: Text.PlainText
                text: "📝"
                font.pixelSize: 12 * AppTheme.textScale
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                text: L10n.t("笔记")
                font.pixelSize: 12 * AppTheme.textScale
                color: noteItem.colors.secondaryText
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { width: 4; height: 1; visible: noteItem.model.noteOpening }
            LoadSpinner {
                objectName: "note-opening"
                visible: noteItem.model.noteOpening
                width: 12
                height: 12
                tint: noteItem.colors.text
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    BubblePicture {
        id: notePicture
        visible: noteItem.hasPicture
        anchors.right: parent.right
        y: 4
        width: 52
        height: 52
        radius: 6
        image: noteItem.model.picture
    }
    // A handler rather than a mouse area: a hold over it still reaches the bubble's.
    Item {
        anchors.fill: parent
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: noteItem.model.openMedia() }
        Accessible.role: Accessible.Button
        Accessible.name: noteItem.model.accessibleName
        Accessible.onPressAction: noteItem.model.openMedia()
    }
}
