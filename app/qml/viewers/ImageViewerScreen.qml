import QtQuick
import Sorvani.App

// One picture full screen on black: pinch or double tap to zoom (2.5 times
// around the tapped point), a tap, the close button or Escape close it.
FocusScope {
    id: screen
    required property ImageViewerModel model
    objectName: "image-viewer"
    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: screen.model.close()

    Rectangle {
        anchors.fill: parent
        color: "black"
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: (wheel) => wheel.accepted = true }
    }
    Item {
        id: area
        anchors.fill: parent
        clip: true
        Item {
            id: zoomBox
            width: area.width
            height: area.height
            transformOrigin: Item.TopLeft
            Behavior on scale { enabled: !pinch.active; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
            Behavior on x { enabled: !pinch.active && !pan.active; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
            Behavior on y { enabled: !pinch.active && !pan.active; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
            BubblePicture {
                objectName: "image-viewer-picture"
                anchors.fill: parent
                fit: true
                largestScale: zoomBox.scale
                image: screen.model.picture
            }
            PinchHandler { id: pinch; target: zoomBox; minimumScale: 1; maximumScale: 6 }
            DragHandler { id: pan; target: zoomBox; enabled: zoomBox.scale > 1.01 }
        }
        TapHandler {
            onSingleTapped: screen.model.close()
            onDoubleTapped: (point) => {
                if (zoomBox.scale > 1.01) {
                    zoomBox.scale = 1; zoomBox.x = 0; zoomBox.y = 0
                } else {
                    zoomBox.scale = 2.5; zoomBox.x = -1.5 * point.position.x; zoomBox.y = -1.5 * point.position.y
                }
            }
        }
    }
    Text {
        anchors.centerIn: parent
        visible: screen.model.failed
        textFormat: Text.PlainText
        text: L10n.t("无法显示图片")
        font.pixelSize: 15
        color: Qt.rgba(1, 1, 1, 0.7)
    }
    Rectangle {
        objectName: "image-viewer-close"
        anchors { right: parent.right; rightMargin: 12; top: parent.top; topMargin: 8 }
        width: 36
        height: 36
        radius: 18
        color: Qt.rgba(1, 1, 1, 0.24)
        Accessible.role: Accessible.Button
        Accessible.name: L10n.t("关闭")
        ThemeGlyph { anchors.centerIn: parent; text: "✕"; pixelSize: 18; color: "white" }
        TapHandler { onTapped: screen.model.close() }
    }
}
