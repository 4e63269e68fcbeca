import QtQuick
import Sorvani.App

// A file row: its icon, name and size; a click opens or loads it.
Item {
    id: fileItem
    required property MessageBubbleModel model
    required property var colors
    // The widest the content may be.
    required property real maxWidth
    objectName: "bubble-file"
    readonly property string state: fileItem.model.mediaState
    width: Math.min(fileRow.implicitWidth, maxWidth)
    height: fileRow.implicitHeight
    Component.onCompleted: fileItem.model.showMedia()
    Row {
        id: fileRow
        anchors.left: parent.left
        spacing: 10
        Item {
            objectName: "file-icon"
            width: 28
            height: 34
            anchors.verticalCenter: parent.verticalCenter
            Text { textFormat: Text.PlainText; visible: fileItem.state !== "loading"; text: fileItem.model.media.kind === "audio" ? "🎵" : fileItem.model.media.kind === "image" ? "🖼" : "📄"; font.pixelSize: 28 * AppTheme.textScale }
            LoadSpinner { objectName: "media-loading"; visible: fileItem.state === "loading"; anchors.centerIn: parent; tint: fileItem.colors.text }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            // The narrower of the name and the size keeps to the start edge.
            Text {
                objectName: "file-name"
                anchors.left: parent.left
                width: Math.min(implicitWidth, 220)
                elide: Text.ElideMiddle
                textFormat: Text.PlainText
                text: fileItem.model.media.name
                font.pixelSize: 14 * AppTheme.textScale
                color: fileItem.colors.text
            }
            Text {
                textFormat: Text.PlainText
                objectName: "file-size"
                anchors.left: parent.left
                text: fileItem.state === "expired" ? L10n.t("文件已过期") : fileItem.model.media.size
                font.pixelSize: 12 * AppTheme.textScale
                color: Qt.rgba(fileItem.colors.text.r, fileItem.colors.text.g, fileItem.colors.text.b, 0.7)
            }
        }
    }
    // A handler rather than a mouse area: a hold over it still reaches the bubble's.
    Item {
        anchors.fill: parent
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: fileItem.model.openMedia() }
        Accessible.role: Accessible.Button
        Accessible.name: fileItem.model.accessibleName
        Accessible.onPressAction: fileItem.model.openMedia()
    }
}
