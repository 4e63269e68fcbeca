import QtQuick
import Sorvani.App

// Voice mode's bar in the composer's row: hold to record (slide up to
// cancel), or tap to start and tap again to send. A mouse holds and drags.
Rectangle {
    id: bar
    objectName: "composer-voice-bar"
    required property HoldToTalk talk
    // Where the gestures' heights are measured from.
    required property Item frame
    readonly property color tone: !talk.active ? AppTheme.onSurface : talk.cancelArmed ? AppTheme.error : AppTheme.primary
    implicitHeight: 36
    radius: 20
    color: talk.active ? Qt.rgba(tone.r, tone.g, tone.b, 0.14) : AppTheme.dark ? AppTheme.surface : "white"
    border.width: talk.active ? 1 : 0.5
    border.color: talk.active ? tone : AppTheme.outlineVariant
    Accessible.role: Accessible.Button
    Accessible.name: label.text

    Text {
        id: label
        objectName: "composer-voice-bar-text"
        anchors.centerIn: parent
        width: parent.width - 24
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: bar.talk.barText
        font.pixelSize: 15 * AppTheme.textScale
        font.weight: Font.DemiBold
        color: bar.tone
    }
    VoiceGestures { anchors.fill: parent; talk: bar.talk; frame: bar.frame; onBar: true }
}
