import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The audio output button of a call's controls: a loudspeaker switch, or
// with a headset listed, the sheet of every output with the one in use
// ticked.
CallRoundButton {
    id: speakerButton
    objectName: "call-speaker"
    required property CallSpeakerModel model
    readonly property var glyphs: ({ earpiece: "👂", speaker: "🔈", bluetooth: "ᛒ", wired: "🎧" })

    size: 68
    showCaption: true
    glyph: model.speakerOn ? "🔊" : glyphs[model.kind]
    label: model.caption
    enabled: model.enabled
    onClicked: model.tap()

    Connections {
        target: speakerButton.model
        function onSheetRequested() { sheet.open() }
    }

    Popup {
        id: sheet
        objectName: "audio-route-sheet"
        parent: speakerButton.Window.window ? speakerButton.Window.window.contentItem : null
        x: 0
        y: parent ? parent.height - height : 0
        width: parent ? parent.width : 0
        modal: true
        padding: 0
        topPadding: 10
        bottomPadding: 16
        onClosed: if (speakerButton.model.sheet.length > 0) speakerButton.model.dismiss()
        background: Rectangle {
            color: AppTheme.surface
            radius: 16
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 16
                color: parent.color
            }
        }
        contentItem: Column {
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 4
                radius: 2
                color: AppTheme.outlineVariant
            }
            Item { width: 1; height: 8 }
            Repeater {
                model: speakerButton.model.sheet
                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "audio-route-" + modelData.kind
                    width: sheet.width
                    height: 56
                    Accessible.name: modelData.label
                    Accessible.checked: modelData.current
                    onClicked: {
                        sheet.close()
                        speakerButton.model.choose(index)
                    }
                    background: Rectangle { color: row.down || row.visualFocus ? AppTheme.surfaceContainerHigh : "transparent" }
                    contentItem: Row {
                        leftPadding: 20
                        spacing: 16
                        ThemeGlyph {
                            anchors.verticalCenter: parent.verticalCenter
                            text: speakerButton.glyphs[row.modelData.kind]
                            pixelSize: 22
                            color: AppTheme.onSurface
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: sheet.width - 20 - 22 - 16 - 56
                            text: row.modelData.label
                            textFormat: Text.PlainText
                            color: AppTheme.onSurface
                            font.pixelSize: 16
                            elide: Text.ElideRight
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            visible: row.modelData.current
                            text: "✓"
                            color: AppTheme.primary
                            font.pixelSize: 18
                        }
                    }
                }
            }
        }
    }
}
