import QtQuick
import Sorvani.App

// An icon glyph in a colour of the theme. The colour font draws its action
// glyphs (phone, camera, gear, bin) in its own ink, unreadable on a dark
// theme or deaf to a warning colour, and the plain ones at its own weight,
// so the glyphs with a drawing show that drawing (DrawnIcon) instead.
Item {
    id: glyph
    property string text
    property color color: AppTheme.onSurfaceVariant
    property real pixelSize: 20
    // The drawing's filled form; the filled glyphs (😊, ★) ask for it too.
    property bool filled: false
    // A menu's glyph ends with "▾", drawn after the shape.
    readonly property bool menuMark: text.length > 1 && text.endsWith("▾")
    readonly property string base: menuMark ? text.slice(0, -1) : text
    readonly property string drawing: ({
        "📞": "calls", "🎥": "video", "📹": "video", "⚙": "gear", "🗑": "delete", "🎤": "microphone",
        "🔇": "microphone-off", "🚫": "video-off",
        "☺": "smiley", "😊": "smiley", "⌨": "keyboard", "＋": "add", "–": "minus", "⌄": "down",
        "⟲": "flip", "👥": "pair", "▦": "qr", "✕": "clear", "↩": "reply", "↪": "forward-arrow",
        "⬇": "paste-all", "★": "favorite", "☆": "favorite", "‹": "back", "›": "chevron",
        "▶": "play", "⏸": "pause", "➤": "send", "⋯": "more", "←": "arrow-left", "→": "arrow-right",
        "🔊": "sound",
    })[base] ?? ""
    readonly property bool drawn: shape.drawn
    implicitWidth: drawn ? pixelSize + (menuMark ? mark.implicitWidth : 0) : label.implicitWidth
    implicitHeight: drawn ? pixelSize : label.implicitHeight

    Text {
        id: label
        visible: !glyph.drawn
        anchors.centerIn: parent
        textFormat: Text.PlainText
        // Drawn as a shape, the glyph is not laid out as a colour emoji too.
        text: visible ? glyph.text : ""
        font.pixelSize: glyph.pixelSize
        color: glyph.color
    }
    DrawnIcon {
        id: shape
        objectName: "theme-glyph-shape"
        visible: drawn
        anchors.verticalCenter: parent.verticalCenter
        width: glyph.pixelSize
        height: glyph.pixelSize
        name: glyph.drawing
        color: glyph.color
        filled: glyph.filled || glyph.base === "😊" || glyph.base === "★"
    }
    Text {
        id: mark
        visible: glyph.drawn && glyph.menuMark
        anchors { left: parent.left; leftMargin: glyph.pixelSize; verticalCenter: parent.verticalCenter }
        textFormat: Text.PlainText
        text: "▾"
        font.pixelSize: glyph.pixelSize * 0.6
        color: glyph.color
    }
}
