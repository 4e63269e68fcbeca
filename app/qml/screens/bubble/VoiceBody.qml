import QtQuick
import Sorvani.App

// A voice clip: play and pause, a waveform, its length, and its transcript
// and translation under it.
Column {
    id: voiceBody
    objectName: "bubble-voice-clip"
    required property MessageBubbleModel model
    required property var colors
    // The widest the content may be.
    required property real maxWidth
    spacing: 4
    Component.onCompleted: voiceBody.model.showMedia()
    // The clip and a transcript wider or narrower than it keep to the start edge.
    Item {
        id: voiceRow
        objectName: "bubble-voice"
        anchors.left: parent.left
        readonly property string state: voiceBody.model.voiceState
        width: voiceLine.implicitWidth
        height: 24
        Row {
            id: voiceLine
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Item {
                objectName: "voice-toggle"
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter
                LoadSpinner { visible: voiceRow.state === "loading"; anchors.fill: parent; tint: voiceBody.colors.text }
                Text {
                    textFormat: Text.PlainText
                    objectName: voiceRow.state === "playing" ? "voice-pause" : "voice-play"
                    visible: voiceRow.state !== "loading"
                    anchors.centerIn: parent
                    text: voiceRow.state === "playing" ? "⏸" : voiceRow.state === "expired" ? "⊘" : voiceRow.state === "failed" ? "↻" : "▶"
                    color: voiceBody.colors.text
                    font.pixelSize: 14 * AppTheme.textScale
                }
            }
            Text {
                textFormat: Text.PlainText
                visible: voiceRow.state === "expired"
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("文件已过期")
                font.pixelSize: 12 * AppTheme.textScale
                color: Qt.rgba(voiceBody.colors.text.r, voiceBody.colors.text.g, voiceBody.colors.text.b, 0.7)
            }
            // A fixed waveform: it does not follow the sound.
            Row {
                visible: voiceRow.state !== "expired"
                anchors.verticalCenter: parent.verticalCenter
                height: 20
                spacing: 2
                Repeater {
                    model: [6, 12, 18, 10, 14, 20, 8, 16, 12, 6, 14, 10, 18, 8]
                    Rectangle {
                        required property int modelData
                        anchors.verticalCenter: parent.verticalCenter
                        width: 2
                        height: modelData
                        radius: 1
                        color: voiceBody.colors.text
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: voiceBody.model.media.voiceLength
                font.pixelSize: 13 * AppTheme.textScale
                color: voiceBody.colors.text
            }
        }
        // A handler rather than a mouse area: a hold over it still reaches the bubble's.
        Item {
            anchors.fill: parent
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: voiceBody.model.toggleVoice() }
            Accessible.role: Accessible.Button
            Accessible.name: voiceBody.model.voiceState === "playing" ? L10n.t("暂停") : L10n.t("播放")
            Accessible.onPressAction: voiceBody.model.toggleVoice()
        }
    }
    TranscriptBlock {
        objectName: "transcript-" + voiceBody.model.messageId
        anchors.left: parent.left
        maxWidth: voiceBody.maxWidth
        shown: voiceBody.model.details.transcribing || voiceBody.model.details.transcript !== ""
        text: voiceBody.model.details.transcript
        running: voiceBody.model.details.transcribing
        collapsed: voiceBody.model.details.transcriptCollapsed
        color: voiceBody.colors.text
        onToggled: voiceBody.model.toggleTranscript()
    }
    TranscriptBlock {
        objectName: "translation-" + voiceBody.model.messageId
        anchors.left: parent.left
        maxWidth: voiceBody.maxWidth
        shown: voiceBody.model.details.translating || voiceBody.model.details.translation !== ""
        text: voiceBody.model.details.translation
        running: voiceBody.model.details.translating
        collapsed: voiceBody.model.details.translationCollapsed
        runningText: L10n.t("正在翻译…")
        collapsedText: L10n.t("译文已收起，点按展开")
        icon: "文"
        color: voiceBody.colors.text
        onToggled: voiceBody.model.toggleTranslation()
    }
}
