import QtQuick
import Sorvani.App

// A favorite's square picture: its thumbnail cropped to the square, with a
// video's length; without one, the kind's icon on a tint.
Rectangle {
    id: square
    property real side: 44
    property string kind
    property string thumb
    property string duration
    width: side
    height: side
    radius: 8
    clip: true
    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
    readonly property var kindIcons: ({ "text": "📄", "link": "🔗", "image": "🖼", "video": "🎬", "album": "🖼",
                                        "file": "📁", "audio": "🎤", "location": "📍", "note": "📝" })
    Text {
        visible: square.thumb === ""
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: square.kindIcons[square.kind] ?? "⭐"
        font.pixelSize: square.side * 0.45
        color: AppTheme.primary
    }
    Image {
        visible: square.thumb !== ""
        anchors.fill: parent
        source: square.thumb
        fillMode: Image.PreserveAspectCrop
        asynchronous: false
    }
    Rectangle {
        visible: square.duration !== ""
        anchors { right: parent.right; bottom: parent.bottom; margins: 2 }
        width: durationText.implicitWidth + 6
        height: durationText.implicitHeight + 2
        radius: 3
        color: "#99000000"
        Text {
            id: durationText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: square.duration
            font.pixelSize: 9
            color: "white"
        }
    }
}
