import QtQuick
import Sorvani.App

// A picture picked for a new moment: a square of it, decoded at three times
// the side, or a mark when it is no picture or does not decode; the round
// cross removes it.
Item {
    id: picked
    property int side: 110
    // A file URL; empty for a file that is no picture on disk.
    property string picture
    signal removed()
    width: side
    height: side

    Rectangle { anchors.fill: parent; radius: 6; color: AppTheme.desktopHover }
    Text {
        anchors.centerIn: parent
        visible: image.status !== Image.Ready
        textFormat: Text.PlainText
        text: picked.picture !== "" ? "🖼" : "📄"
        font.pixelSize: 28
    }
    Image {
        id: image
        anchors.fill: parent
        source: picked.picture
        asynchronous: true
        sourceSize.width: picked.side * 3
        fillMode: Image.PreserveAspectCrop
        clip: true
    }
    ChatIconButton {
        objectName: "moment-compose-remove"
        anchors { right: parent.right; top: parent.top; margins: 2 }
        width: 26
        height: 26
        font.pixelSize: 11
        text: "✕"
        tip: L10n.t("删除")
        onClicked: picked.removed()
        background: Rectangle { radius: 13; color: "#99000000" }
    }
}
