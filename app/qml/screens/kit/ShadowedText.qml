import QtQuick

// Text over pictures and video, with a soft copy a pixel below it to keep
// it legible, as Text.Raised looks. Text's own styles must not be used for
// text that may hold emoji (names, captions): with OpenGL, Qt 6.4 asks the
// colour emoji font for a grey glyph and writes the colour one past the end
// of that glyph's buffer, which corrupts the heap of the render thread.
Text {
    id: label
    property color shadowColor: Qt.rgba(0, 0, 0, 0.5)
    property bool shadowed: true

    textFormat: Text.PlainText

    Text {
        z: -1
        visible: label.shadowed
        y: 1
        width: label.width
        height: label.height
        text: label.text
        textFormat: label.textFormat
        font: label.font
        // Colour emoji keep their colours: the alpha goes to the whole copy.
        color: Qt.rgba(label.shadowColor.r, label.shadowColor.g, label.shadowColor.b, 1)
        opacity: label.shadowColor.a
        elide: label.elide
        wrapMode: label.wrapMode
        maximumLineCount: label.maximumLineCount
        horizontalAlignment: label.horizontalAlignment
        verticalAlignment: label.verticalAlignment
        lineHeight: label.lineHeight
        lineHeightMode: label.lineHeightMode
        Accessible.ignored: true
    }
}
