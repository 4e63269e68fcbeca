import QtQuick
import Sorvani.App

// A moment's picture or video as a square (or the box given), its stored
// thumbnail decoded off the UI thread at the size shown; a mark for a
// missing thumbnail, the duration on videos of larger sides, "+n" for the
// items not shown, a play mark on a video shown alone. Tappable on request.
Item {
    id: thumb
    property int side: 52
    property real boxWidth: side
    property real boxHeight: side
    property string thumb
    property bool video: false
    property string duration
    property int extra: 0
    property bool playMark: false
    property bool tappable: false
    signal tapped()
    readonly property bool large: Math.min(boxWidth, boxHeight) > 80
    width: boxWidth
    height: boxHeight

    Rectangle { anchors.fill: parent; radius: 4; color: AppTheme.desktopHover }
    // Made only when needed: laying out a colour emoji is costly in a long list.
    Loader {
        anchors.centerIn: parent
        active: (thumb.thumb === "" || picture.status === Image.Error) && (!thumb.video || thumb.large)
        sourceComponent: Text {
            textFormat: Text.PlainText
            text: thumb.video ? "▶" : "🖼"
            font.pixelSize: thumb.large ? 28 : 16
            color: AppTheme.outline
        }
    }
    Image {
        id: picture
        objectName: "moment-thumb-picture"
        anchors.fill: parent
        source: thumb.thumb
        asynchronous: true
        sourceSize.width: Math.ceil(thumb.boxWidth * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectCrop
        clip: true
    }
    Loader {
        anchors { right: parent.right; bottom: parent.bottom; margins: 4 }
        active: thumb.video && thumb.large && thumb.duration !== ""
        sourceComponent: Rectangle {
            width: badge.implicitWidth + 8
            height: badge.implicitHeight + 2
            radius: 3
            color: "#99000000"
            Text {
                id: badge
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: thumb.duration
                font.pixelSize: 11
                color: "white"
            }
        }
    }
    Loader {
        anchors.fill: parent
        active: thumb.extra > 0
        sourceComponent: Rectangle {
            radius: 4
            color: "#80000000"
            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: "+" + thumb.extra
                font.pixelSize: 16
                font.bold: true
                color: "white"
            }
        }
    }
    Loader {
        anchors.centerIn: parent
        active: thumb.playMark
        sourceComponent: Rectangle {
            objectName: "moment-play-mark"
            width: 44
            height: 44
            radius: 22
            color: "#66000000"
            Text {
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: 2
                textFormat: Text.PlainText
                text: "▶"
                font.pixelSize: 20
                color: "white"
            }
        }
    }
    HoverHandler { enabled: thumb.tappable; cursorShape: Qt.PointingHandCursor }
    TapHandler { enabled: thumb.tappable; onTapped: thumb.tapped() }
}
