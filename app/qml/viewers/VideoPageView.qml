import QtQuick
import QtQuick.Controls.Basic
import QtMultimedia
import Sorvani.App

// One video page of a media viewer: the poster and a ring while it loads,
// the picture with its play button and scrub bar once ready, or "视频无法播放"
// with "用其他应用打开". The controls hide with the viewer's bars.
Item {
    id: view
    required property ViewerVideoPage page
    // The embedded thumbnail shown until the picture plays (a QImage).
    property var poster: null
    // Pixels the host's bottom bar covers under the scrub bar.
    property real bottomInset: 0
    objectName: "viewer-video"

    TapHandler { onTapped: view.page.tap() }

    BubblePicture {
        objectName: "video-poster"
        anchors.fill: parent
        fit: true
        visible: view.page.state !== "ready"
        image: view.poster
    }
    VideoOutput {
        id: output
        anchors.centerIn: parent
        visible: view.page.state === "ready"
        readonly property real ratio: view.page.aspect > 0 ? view.page.aspect : 1
        width: Math.min(parent.width, parent.height * ratio)
        height: width / ratio
        Component.onCompleted: view.page.attach(output.videoSink)
    }
    Connections {
        target: view.page
        // The player is made once the file is there.
        function onChanged() { if (view.page.state === "ready") view.page.attach(output.videoSink) }
    }

    Rectangle {
        objectName: "video-loading"
        visible: view.page.state === "loading"
        anchors.centerIn: parent
        width: 64
        height: 64
        radius: 32
        color: Qt.rgba(0, 0, 0, 0.45)
        BusyIndicator { anchors.fill: parent; anchors.margins: 16; running: parent.visible; palette.dark: "white" }
    }

    Rectangle {
        objectName: "video-failed"
        visible: view.page.state === "failed"
        anchors.centerIn: parent
        width: failedColumn.implicitWidth + 32
        height: failedColumn.implicitHeight + 20
        radius: 10
        color: Qt.rgba(0, 0, 0, 0.6)
        Column {
            id: failedColumn
            anchors.centerIn: parent
            spacing: 4
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                textFormat: Text.PlainText
                text: L10n.t("视频无法播放")
                font.pixelSize: 15
                color: "white"
            }
            Text {
                objectName: "video-open-elsewhere"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: view.page.canOpenElsewhere
                textFormat: Text.PlainText
                text: L10n.t("用其他应用打开")
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: "white"
                TapHandler { onTapped: view.page.openElsewhere() }
            }
        }
    }

    Item {
        id: controls
        anchors.fill: parent
        visible: view.page.state === "ready"
        opacity: view.page.controlsVisible ? 1 : 0
        enabled: view.page.controlsVisible
        Behavior on opacity { NumberAnimation { duration: 200 } }

        Rectangle {
            objectName: "video-play"
            anchors.centerIn: parent
            width: 72
            height: 72
            radius: 36
            color: Qt.rgba(0, 0, 0, 0.45)
            Accessible.role: Accessible.Button
            Accessible.name: view.page.playing ? L10n.t("暂停") : L10n.t("播放")
            ThemeGlyph {
                anchors.centerIn: parent
                text: view.page.playing ? "⏸" : "▶"
                pixelSize: 34
                filled: true
                color: "white"
            }
            TapHandler { onTapped: view.page.togglePlay() }
        }

        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: bar.height + 24 + view.bottomInset + 4
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.6) }
            }
            Row {
                id: bar
                x: 16
                y: 24
                width: parent.width - 20
                height: 44
                spacing: 6
                Text {
                    objectName: "video-position"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: view.page.positionText
                    font.pixelSize: 13
                    color: "white"
                }
                Slider {
                    id: scrub
                    objectName: "video-scrub"
                    anchors.verticalCenter: parent.verticalCenter
                    width: bar.width - x - lengthText.width - mute.width - 2 * bar.spacing
                    from: 0
                    to: view.page.length
                    value: view.page.position
                    onPressedChanged: pressed ? view.page.dragStart(value) : view.page.dragEnd(value)
                    onMoved: view.page.dragUpdate(value)
                    background: Rectangle {
                        x: scrub.leftPadding
                        y: scrub.topPadding + scrub.availableHeight / 2 - 1.5
                        width: scrub.availableWidth
                        height: 3
                        radius: 1.5
                        color: Qt.rgba(1, 1, 1, 0.38)
                        Rectangle { width: scrub.visualPosition * parent.width; height: 3; radius: 1.5; color: "white" }
                    }
                    handle: Rectangle {
                        x: scrub.leftPadding + scrub.visualPosition * (scrub.availableWidth - width)
                        y: scrub.topPadding + scrub.availableHeight / 2 - height / 2
                        width: 14
                        height: 14
                        radius: 7
                        color: "white"
                        border.width: scrub.pressed ? 9 : 0
                        border.color: Qt.rgba(1, 1, 1, 0.24)
                    }
                }
                Text {
                    id: lengthText
                    objectName: "video-length"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: view.page.lengthText
                    font.pixelSize: 13
                    color: "white"
                }
                Item {
                    id: mute
                    objectName: "video-mute"
                    width: 36
                    height: 36
                    anchors.verticalCenter: parent.verticalCenter
                    DrawnIcon {
                        objectName: "video-mute-icon"
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        name: view.page.muted ? "sound-off" : "sound"
                        color: "white"
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: view.page.muted ? L10n.t("取消静音") : L10n.t("静音")
                    TapHandler { onTapped: view.page.toggleMute() }
                    ToolTip.visible: muteHover.hovered
                    ToolTip.text: Accessible.name
                    HoverHandler { id: muteHover }
                }
            }
        }
    }
}
