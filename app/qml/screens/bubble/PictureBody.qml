import QtQuick
import Sorvani.App

// A picture or a video's frame with its load state, and the caption under it.
Column {
    id: pictureBody
    objectName: "bubble-picture-body"
    required property MessageBubbleModel model
    required property var colors
    // The time drawn on the picture's lower right corner; empty for none.
    property string timeOnMedia: ""
    spacing: 4
    Component.onCompleted: pictureBody.model.showMedia()
    Rectangle {
        id: pictureArea
        objectName: "bubble-picture"
        readonly property string state: pictureBody.model.mediaState
        readonly property bool video: pictureBody.model.media.kind === "video"
        width: pictureBody.model.media.width
        height: pictureBody.model.media.height
        radius: 9
        color: AppTheme.dark ? "#2A3942" : "#E4E6EB"
        FlightTag.name: "media-" + pictureBody.model.messageId
        FlightTag.picture: pictureBody.model.picture
        BubblePicture {
            id: picture
            objectName: "bubble-picture-image"
            anchors.fill: parent
            radius: 9
            image: pictureBody.model.picture
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: !picture.ready && !pictureArea.video
            text: "🖼"
            font.pixelSize: 30 * AppTheme.textScale
            color: pictureBody.colors.secondaryText
        }
        Rectangle {
            visible: pictureArea.video
            anchors.centerIn: parent
            width: 48
            height: 48
            radius: 24
            color: Qt.rgba(0, 0, 0, 0.45)
            Text { textFormat: Text.PlainText; anchors.centerIn: parent; anchors.horizontalCenterOffset: 2; text: "▶"; font.pixelSize: 22; color: "white" }
        }
        // The video's length along the bottom, or a spinner while its frame is made.
        Rectangle {
            visible: pictureArea.video
            anchors.bottom: parent.bottom
            width: parent.width
            height: 28
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.55) }
            }
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 7
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text { textFormat: Text.PlainText; text: "🎬"; font.pixelSize: 11; color: "white" }
                LoadSpinner { visible: pictureBody.model.videoWorking && pictureBody.model.videoDuration === "--:--"; width: 11; height: 11 }
                Text {
                    textFormat: Text.PlainText
                    objectName: "video-duration"
                    visible: !(pictureBody.model.videoWorking && pictureBody.model.videoDuration === "--:--")
                    text: pictureBody.model.videoDuration
                    font.pixelSize: 12 * AppTheme.textScale
                    font.weight: Font.Medium
                    color: "white"
                }
            }
        }
        MediaBadge {
            objectName: "media-badge"
            visible: !pictureArea.video && pictureArea.state !== "shown"
            anchors.left: parent.left
            anchors.leftMargin: 6
            y: parent.height - height - 6
            label: pictureArea.state === "expired" ? L10n.t("文件已过期")
                 : pictureArea.state === "failed" ? L10n.t("加载失败，点击重试")
                 : pictureBody.model.media.size
        }
        MediaBadge {
            objectName: "media-time"
            visible: pictureBody.timeOnMedia !== ""
            anchors.right: parent.right
            anchors.rightMargin: 6
            y: parent.height - height - 6
            label: pictureBody.timeOnMedia
        }
        LoadSpinner {
            objectName: "media-loading"
            visible: pictureArea.state === "loading"
            anchors.centerIn: parent
        }
        // A handler rather than a mouse area: a hold over it still reaches the bubble's.
        Item {
            anchors.fill: parent
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: pictureBody.model.openMedia() }
            Accessible.role: Accessible.Button
            Accessible.name: pictureBody.model.accessibleName
            Accessible.onPressAction: pictureBody.model.openMedia()
        }
    }
    Text {
        objectName: "picture-caption"
        // A Column places no x: a caption narrower than the picture keeps to the start edge.
        anchors.left: parent.left
        visible: pictureBody.model.media.caption !== ""
        width: Math.min(implicitWidth, pictureBody.model.media.width)
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: pictureBody.model.media.caption
        font.pixelSize: 15 * AppTheme.textScale
        color: pictureBody.colors.text
    }
}
