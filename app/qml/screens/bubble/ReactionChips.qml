import QtQuick
import Sorvani.App

// The reactions on a message: one chip per reaction with its count.
Flow {
    id: chips
    required property var reactions
    required property color color
    signal tapped(string reaction)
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
            height: Math.max(24, chipRow.implicitHeight + 8)
            radius: 12
            color: modelData.mine ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                                  : Qt.rgba(chips.color.r, chips.color.g, chips.color.b, 0.06)
            border.width: modelData.mine ? 1 : 0
            border.color: AppTheme.primary
            // Takes the press, so that the bubble under it does not take the click too.
            TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: chips.tapped(modelData.value) }
            Accessible.role: Accessible.Button
            Accessible.name: modelData.value
            Accessible.checkable: true
            Accessible.checked: modelData.mine
            Accessible.onPressAction: chips.tapped(modelData.value)
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 4
                // The emoji in the colour font.
                EmojiLine {
                    objectName: "reaction-glyph"
                    anchors.verticalCenter: parent.verticalCenter
                    room: 200
                    fullText: modelData.value
                    font.pixelSize: modelData.word ? 10 : 14
                    font.bold: modelData.word
                    color: chips.color
                }
                Rectangle {
                    visible: modelData.names !== ""
                    width: 1
                    height: 12
                    color: Qt.rgba(chips.color.r, chips.color.g, chips.color.b, 0.2)
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "reaction-names"
                    textFormat: Text.PlainText
                    // Who reacted where the list knows names, else how many.
                    text: modelData.names !== "" ? modelData.names : modelData.count
                    width: Math.min(implicitWidth, 220)
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    font.pixelSize: (modelData.names !== "" ? 13 : 12) * AppTheme.textScale
                    color: modelData.mine && modelData.names !== "" ? AppTheme.primary
                                                                     : Qt.rgba(chips.color.r, chips.color.g, chips.color.b, 0.6)
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
