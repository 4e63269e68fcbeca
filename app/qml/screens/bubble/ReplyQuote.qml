import QtQuick
import Sorvani.App

// The one-line quote of the answered message above a reply's content.
Item {
    id: quote
    required property var quote
    required property color color
    objectName: "desktop-reply-quote"
    implicitWidth: 11 + label.naturalWidth + (thumb.visible ? 32 : 0)
    implicitHeight: content.implicitHeight + 8
    Accessible.role: Accessible.Button
    Accessible.name: label.text
    Accessible.onPressAction: quote.tapped()

    // Anchors, not x: the bar and the line change sides in right-to-left.
    Rectangle {
        id: bar
        objectName: "reply-quote-bar"
        anchors.left: parent.left
        y: 2
        width: 3
        height: content.implicitHeight
        radius: 1.5
        color: Qt.rgba(quote.color.r, quote.color.g, quote.color.b, 0.25)
    }
    Row {
        id: content
        anchors { left: parent.left; leftMargin: 11 }
        y: 2
        spacing: 4
        EmojiLine {
            id: label
            objectName: "reply-quote-text"
            room: quote.width - 11 - (thumb.visible ? 32 : 0)
            width: Math.min(naturalWidth, room)
            anchors.verticalCenter: parent.verticalCenter
            fullText: quote.quote.label + quote.quote.text
            font.pixelSize: 13 * AppTheme.textScale
            // The line height of 1.3 the quote's row is made for.
            topPadding: font.pixelSize * 0.15
            bottomPadding: font.pixelSize * 0.15
            color: Qt.rgba(quote.color.r, quote.color.g, quote.color.b, 0.6)
        }
        Rectangle {
            id: thumb
            objectName: "reply-thumb"
            visible: quote.quote.thumbKind !== ""
            width: 28
            height: 28
            radius: 4
            clip: true
            color: "#33888888"
            Image {
                anchors.fill: parent
                source: quote.quote.thumb
                fillMode: Image.PreserveAspectCrop
            }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: quote.quote.thumbKind === "video" || quote.quote.thumb === ""
                text: quote.quote.thumbKind === "video" ? "▶" : "🖼"
                font.pixelSize: quote.quote.thumbKind === "video" ? 11 : 14
                color: "white"
            }
        }
    }
    // A handler rather than a mouse area: a hold over it still reaches the bubble's.
    HoverHandler { enabled: quote.quote.tappable; cursorShape: Qt.PointingHandCursor }
    TapHandler { enabled: quote.quote.tappable; onTapped: quote.tapped() }
    signal tapped()
}
