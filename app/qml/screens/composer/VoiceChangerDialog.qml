import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The voice changer: the six voices, the status line and the controls of
// the phase (record and stop, then re-record, play and send).
DialogFrame {
    id: dialog
    required property VoiceChangerModel model
    objectName: "voice-changer-dialog"
    title: model.title
    drawing: "voice-changer"
    maxWidth: 420
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        spacing: 0

        Grid {
            objectName: "voice-presets"
            width: parent.width
            columns: 3
            rowSpacing: 8
            Repeater {
                model: dialog.model.presets
                delegate: Item {
                    id: tile
                    required property var modelData
                    readonly property bool chosen: modelData.id === dialog.model.preset
                    objectName: "voice-preset-" + modelData.id
                    width: parent.width / 3
                    height: 92
                    Rectangle {
                        id: circle
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 8
                        width: 52
                        height: 52
                        radius: 26
                        color: tile.chosen ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12) : AppTheme.surfaceContainerHighest
                        border.width: tile.chosen ? 2 : 0
                        border.color: AppTheme.primary
                        DrawnIcon {
                            objectName: "voice-preset-icon-" + tile.modelData.id
                            anchors.centerIn: parent
                            width: 26
                            height: 26
                            name: tile.modelData.icon
                            color: tile.chosen ? AppTheme.primary : AppTheme.onSurface
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.top: circle.bottom
                        anchors.topMargin: 6
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: tile.modelData.label
                        font.pixelSize: 13 * AppTheme.textScale
                        color: tile.chosen ? AppTheme.primary : AppTheme.onSurface
                    }
                    MouseArea { anchors.fill: parent; onClicked: dialog.model.pick(tile.modelData.id) }
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: tile.modelData.label
                    Accessible.checkable: true
                    Accessible.checked: tile.chosen
                    Accessible.onPressAction: dialog.model.pick(tile.modelData.id)
                }
            }
        }

        Item { width: 1; height: 20 }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            height: 22
            spacing: 8
            BusyIndicator {
                visible: dialog.model.processing
                running: visible
                width: 14
                height: 14
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                objectName: dialog.model.recordingNow ? "voice-changer-clock" : "voice-changer-status"
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.model.statusText
                font.pixelSize: 14 * AppTheme.textScale
                color: dialog.model.recordingNow ? AppTheme.error : AppTheme.onSurfaceVariant
            }
        }

        Item { width: 1; height: 16 }

        RoundButton {
            objectName: "voice-changer-record"
            visible: dialog.model.recordButton
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            onClicked: dialog.model.record()
            contentItem: Item {
                DrawnIcon {
                    objectName: "voice-changer-record-icon"
                    anchors.centerIn: parent
                    width: 30
                    height: 30
                    name: dialog.model.recordingNow ? "stop" : "microphone"
                    filled: true
                    color: dialog.model.recordingNow ? AppTheme.onError : AppTheme.onPrimary
                }
            }
            background: Rectangle {
                radius: 36
                color: dialog.model.recordingNow ? AppTheme.error : AppTheme.primary
            }
        }

        Row {
            id: controls
            visible: !dialog.model.recordButton
            width: parent.width
            height: 48
            spacing: 12
            readonly property real textButtonWidth: (width - play.width - 2 * spacing) / 2
            Button {
                objectName: "voice-changer-rerecord"
                width: controls.textButtonWidth
                height: 44
                anchors.verticalCenter: parent.verticalCenter
                enabled: dialog.model.ready
                onClicked: dialog.model.rerecord()
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: dialog.model.rerecordLabel
                    font.pixelSize: 14 * AppTheme.textScale
                    color: parent.enabled ? AppTheme.primary : AppTheme.outline
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 22
                    color: "transparent"
                    border.width: 1
                    border.color: AppTheme.outlineVariant
                }
            }
            RoundButton {
                id: play
                objectName: "voice-changer-play"
                width: 48
                height: 48
                enabled: dialog.model.ready
                onClicked: dialog.model.togglePlay()
                contentItem: Item {
                    DrawnIcon {
                        objectName: "voice-changer-play-icon"
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        name: dialog.model.playing ? "stop" : "play"
                        filled: true
                        color: AppTheme.onPrimary
                    }
                }
                background: Rectangle {
                    radius: 24
                    color: play.enabled ? AppTheme.primary : AppTheme.outlineVariant
                }
            }
            ConfirmButton {
                objectName: "voice-changer-send"
                width: controls.textButtonWidth
                anchors.verticalCenter: parent.verticalCenter
                enabled: dialog.model.ready
                text: dialog.model.sendLabel
                onClicked: dialog.model.send()
            }
        }
    }
}
