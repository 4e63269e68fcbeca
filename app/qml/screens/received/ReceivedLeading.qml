import QtQuick
import Sorvani.App

// The leading picture of a received item: a link's site icon, or a note's
// thumbnail cropped to a rounded square (the note icon on grey without one).
Item {
    id: leading
    property bool link
    property string address
    property var picture  // bytes; empty for none
    // The icon's edge for a link, the square's for a note.
    property real side: 44
    implicitWidth: side
    implicitHeight: side

    SiteIcon {
        visible: leading.link
        anchors.centerIn: parent
        size: leading.side / 2
        address: leading.address
        iconBytes: leading.picture
    }
    Rectangle {
        visible: !leading.link
        anchors.fill: parent
        radius: 8
        color: AppTheme.surfaceContainerHigh
        Text {
            objectName: "received-note-icon"
            visible: !thumb.ready
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: "📝"
            font.pixelSize: leading.side * 0.45
            color: AppTheme.outline
        }
        RoundedPicture {
            id: thumb
            objectName: "received-note-thumb"
            anchors.fill: parent
            visible: ready
            bytes: leading.link || leading.picture === undefined ? new ArrayBuffer(0) : leading.picture
            cornerRadius: 8
        }
    }
}
