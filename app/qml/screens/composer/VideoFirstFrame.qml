import QtQuick
import QtQuick.Controls.Basic
import QtMultimedia
import Sorvani.App

// The first frame of a video file about to be sent; a spinner while it
// opens, a video mark when it cannot be opened.
Rectangle {
    id: box
    required property string url
    property bool failed: false
    property bool opened: false
    objectName: "video-first-frame"
    width: 240
    height: 160
    color: "#2A2D32"

    MediaPlayer {
        id: player
        source: box.url
        videoOutput: output
        onMediaStatusChanged: {
            if (mediaStatus === MediaPlayer.LoadedMedia && !box.opened) {
                box.opened = true
                player.pause()
            } else if (mediaStatus === MediaPlayer.InvalidMedia) {
                box.failed = true
            }
        }
        onErrorOccurred: box.failed = true
    }
    VideoOutput {
        id: output
        anchors.fill: parent
        visible: box.opened && !box.failed
    }
    BusyIndicator {
        anchors.centerIn: parent
        visible: !box.failed && !box.opened
        running: visible
        width: 32
        height: 32
        palette.dark: Qt.rgba(1, 1, 1, 0.54)
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: box.failed
        text: "🎬"
        font.pixelSize: 40
        color: Qt.rgba(1, 1, 1, 0.54)
    }
    Component.onDestruction: player.stop()
}
