import QtQuick
import Sorvani.App

// One line of text that may hold emoji, ended with "…" where it does not fit
// `room` (its width unless set): a Text would take emoji from letter fonts,
// this draws them in the colour font (EmojiFont). Shown only: it takes no
// clicks, so the row beneath still does.
TextEdit {
    id: line
    property string fullText
    property real room: width
    // The width of the line when nothing cuts it, padding included.
    readonly property real naturalWidth: EmojiFont.lineWidth(fullText, font) + leftPadding + rightPadding + 1
    enabled: false
    readOnly: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.NoWrap
    // Set, not left to the text: a set alignment follows the layout's
    // mirroring, the text's own follows its script (Chinese at the left).
    horizontalAlignment: TextEdit.AlignLeft
    text: EmojiFont.elided(fullText, font, room)
    Component.onCompleted: EmojiFont.attach(textDocument)
}
