import QtQuick
import QtQuick.Controls.Basic
import QtMultimedia

// A video of the viewer, played from its decrypted file, with play/pause,
// the time and a scrub bar.
Item {
    id: page
    required property url source
    objectName: "viewer-video"

    function clock(ms) {
        const seconds = Math.floor(ms / 1000)
        const minutes = Math.floor(seconds / 60)
        return minutes + ":" + String(seconds % 60).padStart(2, "0")
    }

    MediaPlayer {
        id: player
        source: page.source
        videoOutput: output
        audioOutput: AudioOutput {}
        Component.onCompleted: play()
    }

    VideoOutput {
        id: output
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: controls.top; bottomMargin: 8 }
        MouseArea {
            anchors.fill: parent
            onClicked: player.playbackState === MediaPlayer.PlayingState ? player.pause() : player.play()
        }
    }

    Row {
        id: controls
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
        width: Math.min(parent.width, 640)
        height: 36
        spacing: 12
        ViewerButton {
            id: playButton
            objectName: "viewer-video-play"
            text: player.playbackState === MediaPlayer.PlayingState ? "⏸" : "▶"
            onClicked: player.playbackState === MediaPlayer.PlayingState ? player.pause() : player.play()
        }
        Slider {
            id: scrub
            anchors.verticalCenter: parent.verticalCenter
            width: controls.width - playButton.width - time.width - 2 * controls.spacing
            from: 0
            to: Math.max(1, player.duration)
            value: pressed ? value : player.position
            onMoved: player.position = value
        }
        Text {
            id: time
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: page.clock(player.position) + " / " + page.clock(player.duration)
            font.pixelSize: 12
            color: Qt.rgba(1, 1, 1, 0.7)
        }
    }
}
