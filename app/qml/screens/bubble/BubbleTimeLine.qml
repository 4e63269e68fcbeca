import QtQuick
import Sorvani.App

// Burn mark, favourite star, the edit mark and the time under a bubble. A
// hidden mark holds no text: a Text lays its text out even while hidden, and
// the flame is a colour glyph, decoded anew for each layout.
Row {
    id: line
    required property var timeLine
    required property color color
    spacing: 0

    Text {
        textFormat: Text.PlainText
        visible: line.timeLine.burn !== "none"
        text: visible ? "🔥" : ""
        font.pixelSize: 11 * AppTheme.textScale
        color: AppTheme.error
        rightPadding: line.timeLine.burn === "countdown" ? 2 : 4
    }
    Text {
        textFormat: Text.PlainText
        visible: line.timeLine.burn === "countdown"
        objectName: "burn-countdown"
        text: line.timeLine.countdown
        font.pixelSize: 11 * AppTheme.textScale
        color: line.color
        rightPadding: 6
    }
    Text {
        textFormat: Text.PlainText
        visible: line.timeLine.burn === "ttl"
        text: line.timeLine.burnLabel + "  "
        font.pixelSize: 11 * AppTheme.textScale
        color: line.color
    }
    Text {
        textFormat: Text.PlainText
        visible: line.timeLine.star
        objectName: "fav-star"
        text: visible ? "★" : ""
        font.pixelSize: 11 * AppTheme.textScale
        color: line.color
        rightPadding: 3
    }
    Text {
        textFormat: Text.PlainText
        visible: line.timeLine.edited !== ""
        text: line.timeLine.edited + "  "
        font.pixelSize: 11 * AppTheme.textScale
        color: line.color
    }
    Text {
        textFormat: Text.PlainText
        text: line.timeLine.time
        font.pixelSize: 11 * AppTheme.textScale
        color: line.color
    }
}
