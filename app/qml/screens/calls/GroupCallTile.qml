import QtQuick
import Sorvani.App

// One person of a group call: their video while it runs (mirrored for the
// own camera), else their avatar; the name along the bottom unless hidden,
// and anything given in the top left corner. The tile hands its video
// output to the page for as long as it exists.
Rectangle {
    id: tile
    objectName: "group-call-tile-" + key
    required property GroupCallScreen screen
    required property string key
    required property string sid
    required property string name
    required property bool mirror
    required property bool showsVideo
    property bool labelShown: true
    property real avatarRadius: 32
    default property alias corner: cornerSlot.data
    radius: 10
    color: "#1C2128"
    clip: true
    Accessible.role: Accessible.Graphic
    Accessible.name: name

    Component.onCompleted: screen.setTileSink(key, video.videoSink)
    Component.onDestruction: if (screen) screen.setTileSink(key, null)

    CallVideo {
        id: video
        objectName: "group-tile-video-" + tile.key
        anchors.fill: parent
        visible: tile.showsVideo
        cover: true
        mirror: tile.mirror
    }
    SidAvatar {
        objectName: "group-tile-avatar"
        anchors.centerIn: parent
        visible: !tile.showsVideo
        avatarRadius: tile.avatarRadius
        seed: tile.sid
        label: tile.name
    }
    ShadowedText {
        objectName: "group-tile-name"
        visible: tile.labelShown
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 10; rightMargin: 10; bottomMargin: 8 }
        text: tile.name
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 13
        elide: Text.ElideRight
        shadowColor: Qt.rgba(0, 0, 0, 0.5)
    }
    Item {
        id: cornerSlot
        anchors { left: parent.left; leftMargin: 6; top: parent.top; topMargin: 6 }
        width: childrenRect.width
        height: childrenRect.height
    }
}
