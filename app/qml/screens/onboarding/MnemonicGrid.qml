import QtQuick
import Sorvani.App

// The 24 numbered recovery words, four to a row.
Grid {
    id: grid
    objectName: "mnemonic-grid"
    required property var words
    // Three a row on a phone.
    columns: width < 420 ? 3 : 4
    spacing: 8
    readonly property real cellWidth: (width - (columns - 1) * spacing) / columns
    Repeater {
        model: grid.words
        delegate: Rectangle {
            required property int index
            required property string modelData
            width: grid.cellWidth
            height: width / 3.2
            radius: 8
            color: AppTheme.desktopField
            Text {
                textFormat: Text.PlainText
                x: 12; width: 24
                anchors.verticalCenter: parent.verticalCenter
                text: index + 1
                color: AppTheme.onSurfaceVariant
                font.pixelSize: 12 * AppTheme.textScale
            }
            TextEdit {
                objectName: "mnemonic-word-" + index
                x: 36; width: parent.width - 44
                anchors.verticalCenter: parent.verticalCenter
                readOnly: true
                selectByMouse: true
                text: modelData
                color: AppTheme.onSurface
                font.pixelSize: 15 * AppTheme.textScale
            }
        }
    }
}
