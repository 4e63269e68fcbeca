import QtQuick
import Sorvani.App

// The generated avatar: the label's first character on a colour taken from
// the SID; a circle, or a rounded square.
Rectangle {
    property string seed
    property string label
    property real avatarRadius: 20
    property bool rounded: false

    width: 2 * avatarRadius
    height: 2 * avatarRadius
    radius: rounded ? 0.5 * avatarRadius : avatarRadius
    color: ChatKit.sidAvatarColor(seed)
    Text {
        anchors.centerIn: parent
        text: ChatKit.avatarLetter(parent.label)
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 0.8 * parent.avatarRadius
    }
}
