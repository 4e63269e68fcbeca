import QtQuick
import Sorvani.App

// The reactions on a message: one chip per reaction with its count.
Flow {
    id: chips
    required property var reactions
    required property color color
    spacing: 4
    // The width of all chips on one line; the bubble wraps them past its own.
    readonly property real naturalWidth: {
        let total = 0
        for (let i = 0; i < chipRepeater.count; ++i) {
            const chip = chipRepeater.itemAt(i)
            if (chip) total += chip.width + (i > 0 ? spacing : 0)
        }
        return total
    }

    Repeater {
        id: chipRepeater
        model: chips.reactions
        delegate: Rectangle {
            required property var modelData
            objectName: "reaction-chip-" + modelData.value
            width: chipRow.implicitWidth + 12
            height: 24
            radius: 12
            color: modelData.mine ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                                  : Qt.rgba(chips.color.r, chips.color.g, chips.color.b, 0.06)
            border.width: modelData.mine ? 1 : 0
            border.color: AppTheme.primary
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 4
                Text {
                    textFormat: Text.PlainText
                    text: modelData.value
                    font.pixelSize: modelData.word ? 10 : 14
                    font.bold: modelData.word
                    color: chips.color
                }
                Text {
                    textFormat: Text.PlainText
                    text: modelData.count
                    font.pixelSize: 12 * AppTheme.textScale
                    color: chips.color
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
