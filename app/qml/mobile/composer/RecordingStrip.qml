import QtQuick
import Sorvani.App

// Above the composer's row while a recording runs: the time and what
// lifting the finger (or the next tap) does.
Rectangle {
    id: strip
    objectName: "composer-recording-strip"
    required property HoldToTalk talk
    required property string elapsed
    readonly property color tone: talk.cancelArmed ? AppTheme.error : AppTheme.primary
    implicitHeight: line.implicitHeight + 24
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.10)
    Row {
        id: line
        anchors.centerIn: parent
        spacing: 8
        Text {
            textFormat: Text.PlainText
            text: strip.talk.cancelArmed ? "✕" : "🎙"
            font.pixelSize: 16
            color: strip.tone
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "composer-recording-time"
            textFormat: Text.PlainText
            text: strip.elapsed
            font.pixelSize: 14 * AppTheme.textScale
            font.weight: Font.DemiBold
            color: strip.tone
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "composer-recording-hint"
            textFormat: Text.PlainText
            text: strip.talk.hint
            font.pixelSize: 14 * AppTheme.textScale
            color: strip.tone
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
