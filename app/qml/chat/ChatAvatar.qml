import QtQuick
import Sorvani.App

// An avatar from its three sources: the picture sent, else a preset, else
// the generated letter, which also stands in for a picture that does not
// decode. Feed it from the C++ faces of friends and accounts.
Item {
    id: avatar
    property string seed
    property string label
    property string picked
    property var picture  // bytes, or undefined
    property real avatarRadius: 20
    property bool rounded: false
    readonly property bool showsPicture: image.ready

    width: 2 * avatarRadius
    height: 2 * avatarRadius

    SidAvatar {
        anchors.fill: parent
        visible: !avatar.showsPicture
        seed: avatar.seed
        label: avatar.label
        avatarRadius: avatar.avatarRadius
        rounded: avatar.rounded
    }
    RoundedPicture {
        id: image
        anchors.fill: parent
        visible: ready
        bytes: avatar.picture === undefined ? new ArrayBuffer(0) : avatar.picture
        file: ChatKit.presetAvatarFile(avatar.picked)
        cornerRadius: avatar.rounded ? 0.5 * avatar.avatarRadius : avatar.avatarRadius
    }
}
