import QtQuick
import Sorvani.App

// An icon glyph in a colour of the theme. The colour font draws some action
// glyphs (phone, camera, gear, bin) in its own ink, unreadable on a dark
// theme or deaf to a warning colour, so those are drawn as outlines instead.
Item {
    id: glyph
    property string text
    property color color: AppTheme.onSurfaceVariant
    property real pixelSize: 20
    // A menu's glyph ends with "▾", drawn after the shape.
    readonly property bool menuMark: text.length > 1 && text.endsWith("▾")
    readonly property string base: menuMark ? text.slice(0, -1) : text
    readonly property string shape: ({
        "📞": "<path d='M5 3h4l2 5-2.5 1.5a11 11 0 0 0 6 6L16 13l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 3 5a2 2 0 0 1 2-2z'/>",
        "🎥": "<rect x='2' y='6' width='13' height='12' rx='2'/><path d='M15 10.5l7-4v11l-7-4z'/>",
        "⚙": "<circle cx='12' cy='12' r='9' stroke-width='3' stroke-dasharray='3.53 3.53'/>"
             + "<circle cx='12' cy='12' r='6.5' stroke-width='2.5'/><circle cx='12' cy='12' r='2.5'/>",
        "🗑": "<path d='M3 6h18M9 6V3h6v3M5.5 6l1 15h11l1-15M10 10v7M14 10v7'/>",
        "🎤": "<rect x='9' y='2' width='6' height='12' rx='3'/><path d='M5 11a7 7 0 0 0 14 0M12 18v4M8 22h8'/>",
        "☺": "<circle cx='12' cy='12' r='9'/><path d='M8 14.5a5 5 0 0 0 8 0M9 9.5v1M15 9.5v1'/>",
        "＋": "<path d='M12 4v16M4 12h16'/>",
    })[base] ?? ""
    readonly property string ink: "rgb(" + Math.round(color.r * 255) + "," + Math.round(color.g * 255) + ","
                                  + Math.round(color.b * 255) + ")' stroke-opacity='" + color.a
    implicitWidth: shape !== "" ? pixelSize + (menuMark ? mark.implicitWidth : 0) : label.implicitWidth
    implicitHeight: shape !== "" ? pixelSize : label.implicitHeight

    Text {
        id: label
        visible: glyph.shape === ""
        anchors.centerIn: parent
        textFormat: Text.PlainText
        // Drawn as a shape, the glyph is not laid out as a colour emoji too.
        text: visible ? glyph.text : ""
        font.pixelSize: glyph.pixelSize
        color: glyph.color
    }
    Image {
        objectName: "theme-glyph-shape"
        visible: glyph.shape !== ""
        anchors.verticalCenter: parent.verticalCenter
        width: glyph.pixelSize
        height: glyph.pixelSize
        sourceSize: Qt.size(2 * width, 2 * height)
        source: visible ? "data:image/svg+xml;base64," + Qt.btoa(
            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='" + glyph.ink
            + "' stroke-width='2' stroke-linejoin='round'>" + glyph.shape + "</svg>") : ""
    }
    Text {
        id: mark
        visible: glyph.shape !== "" && glyph.menuMark
        anchors { left: parent.left; leftMargin: glyph.pixelSize; verticalCenter: parent.verticalCenter }
        textFormat: Text.PlainText
        text: "▾"
        font.pixelSize: glyph.pixelSize * 0.6
        color: glyph.color
    }
}
