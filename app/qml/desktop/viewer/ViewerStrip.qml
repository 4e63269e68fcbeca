import QtQuick
import Sorvani.App

// The thumbnails of every item; a click shows that item.
ListView {
    id: strip
    required property MediaViewerModel media
    objectName: "viewer-strip"
    orientation: ListView.Horizontal
    spacing: 6
    height: 52
    interactive: contentWidth > width
    clip: true
    model: media.strip
    currentIndex: media.index
    highlightFollowsCurrentItem: false
    onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)

    delegate: Rectangle {
        required property int index
        required property string kind
        required property bool current
        required property var thumb
        objectName: "viewer-thumb-" + index
        width: 52
        height: 52
        radius: 6
        color: "transparent"
        border.width: 2
        border.color: current ? "white" : "transparent"
        opacity: current ? 1 : 0.6

        Rectangle {
            anchors.fill: parent
            anchors.margins: 2
            radius: 4
            clip: true
            color: Qt.rgba(1, 1, 1, 0.12)
            BubblePicture {
                id: picture
                anchors.fill: parent
                radius: 4
                image: thumb
            }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: !picture.ready
                text: kind === "video" ? "▶" : "🖼"
                font.pixelSize: 18
                color: Qt.rgba(1, 1, 1, 0.54)
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: strip.media.select(index)
        }
    }
}
