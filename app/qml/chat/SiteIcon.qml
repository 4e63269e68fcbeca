import QtQuick
import Sorvani.App

// A site's icon in a rounded square, or a coloured letter while none is
// known, while it decodes and when it does not decode. The bytes come from
// outside web servers: a picture larger than 1024 px a side is not decoded.
Item {
    id: icon
    property string address
    property real size: 18
    property var iconBytes  // bytes, or undefined

    readonly property bool showsPicture: picture.ready

    width: 2 * size
    height: 2 * size

    Rectangle {
        anchors.fill: parent
        visible: !icon.showsPicture
        radius: icon.size
        color: ChatKit.siteLetterColor(icon.address)
        Text {
            anchors.centerIn: parent
            text: ChatKit.siteLetter(icon.address)
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: icon.size
            font.weight: Font.Bold
        }
    }
    RoundedPicture {
        id: picture
        anchors.fill: parent
        visible: ready
        bytes: icon.iconBytes === undefined ? new ArrayBuffer(0) : icon.iconBytes
        maxSide: 1024
        cornerRadius: 0.4 * icon.size
    }
}
