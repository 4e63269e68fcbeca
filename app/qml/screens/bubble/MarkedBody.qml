import QtQuick
import Sorvani.App

// A PIN message or a burn-after-reading message not opened: its lock or
// flame and what a click does.
Column {
    id: markedBody
    objectName: "bubble-marked"
    required property MessageBubbleModel model
    required property var colors
    // The widest the content may be.
    required property real maxWidth
    width: Math.min(implicitWidth, maxWidth)
    spacing: 2
    // The marks' line and the hint, the narrower at the start edge.
    Row {
        anchors.left: parent.left
        spacing: 6
        Text { id: lock; objectName: "marked-lock"; textFormat: Text.PlainText; visible: markedBody.model.content !== "burnClosed"; text: "🔒"; font.pixelSize: 17 * AppTheme.textScale; color: markedBody.colors.text }
        Text {
            id: flame
            textFormat: Text.PlainText
            visible: markedBody.model.content === "burnClosed" || (markedBody.model.content === "locked" && markedBody.model.details.burnFlame)
            text: "🔥"
            font.pixelSize: 17 * AppTheme.textScale
            color: AppTheme.error
        }
        Text {
            objectName: "marked-text"
            // Longer words (English, German) wrap beside the marks.
            readonly property real room: markedBody.maxWidth - (lock.visible ? lock.implicitWidth + 6 : 0)
                                         - (flame.visible ? flame.implicitWidth + 6 : 0)
            width: Math.min(implicitWidth, room)
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: markedBody.model.text
            font.pixelSize: 14.5 * AppTheme.textScale
            color: markedBody.colors.text
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Text {
        objectName: "marked-hint"
        anchors.left: parent.left
        visible: markedBody.model.content === "locked" && markedBody.model.details.pinHint !== ""
        width: Math.min(implicitWidth, markedBody.maxWidth)
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: markedBody.model.details.pinHint
        font.pixelSize: 12.5 * AppTheme.textScale
        color: markedBody.colors.secondaryText
    }
}
