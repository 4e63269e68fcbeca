import QtQuick
import Sorvani.App

// A QR code with its owner's avatar in the centre: at least version 14 at
// level H, so the code reads around the avatar; the avatar is a fifth of the
// side on a white disc with a ring of 2 % (at least 1 px).
Item {
    id: qr
    property string text
    property string seed
    property string label
    // A caller's own avatar; else the letter avatar of the seed and label.
    property Component avatar: null
    property real size: 200
    readonly property real ring: Math.max(0.02 * size, 1)
    objectName: "avatar-qr"
    width: size
    height: size

    QrCode {
        objectName: "avatar-qr-code"
        anchors.fill: parent
        text: qr.text
        leastVersion: 14
    }
    Rectangle {
        anchors.centerIn: parent
        width: 0.2 * qr.size + 2 * qr.ring
        height: width
        radius: width / 2
        color: "white"
        Loader {
            anchors.centerIn: parent
            sourceComponent: qr.avatar ?? letter
        }
        Component {
            id: letter
            SidAvatar { seed: qr.seed; label: qr.label; avatarRadius: 0.1 * qr.size }
        }
    }
}
