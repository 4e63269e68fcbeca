import QtQuick
import Sorvani.App

// The import's message of its last check, in the error colour; shown only
// while there is one.
Row {
    id: line
    required property string text
    visible: text !== ""
    spacing: 6
    Text { textFormat: Text.PlainText; text: "⚠"; color: AppTheme.error; font.pixelSize: 17 }
    Text {
        objectName: "import-error"
        textFormat: Text.PlainText
        width: line.width - 30
        text: line.text
        color: AppTheme.error
        font.pixelSize: 13 * AppTheme.textScale
        wrapMode: Text.Wrap
    }
}
