import QtQuick
import Sorvani.App

// A PIN message or a burn-after-reading message not opened: its lock or
// flame and what a click does.
Column {
    id: markedBody
    required property MessageBubbleModel model
    required property var colors
    // The widest the content may be.
    required property real maxWidth
    width: Math.min(implicitWidth, maxWidth)
    spacing: 2
    Row {
        spacing: 6
        Text { textFormat: Text.PlainText; visible: markedBody.model.content !== "burnClosed"; text: "🔒"; font.pixelSize: 17 * AppTheme.textScale; color: markedBody.colors.text }
        Text {
            textFormat: Text.PlainText
            visible: markedBody.model.content === "burnClosed" || (markedBody.model.content === "locked" && markedBody.model.details.burnFlame)
            text: "🔥"
            font.pixelSize: 17 * AppTheme.textScale
            color: AppTheme.error
        }
        Text { textFormat: Text.PlainText; text: markedBody.model.text; font.pixelSize: 14.5 * AppTheme.textScale; color: markedBody.colors.text; anchors.verticalCenter: parent.verticalCenter }
    }
    Text {
        visible: markedBody.model.content === "locked" && markedBody.model.details.pinHint !== ""
        textFormat: Text.PlainText
        text: markedBody.model.details.pinHint
        font.pixelSize: 12.5 * AppTheme.textScale
        color: markedBody.colors.secondaryText
    }
}
