import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The room of the avatar crop: the picture in a square under a circular
// mask, panned by dragging and zoomed by the wheel or a pinch (1 to 6 times);
// the failure text instead for a file that is no picture.
Rectangle {
    id: room
    required property AvatarCropModel model
    // Crops what the square covers now.
    function finish() { room.model.finishCrop(square.zoom, view.contentX, view.contentY) }
    color: "black"
    onWidthChanged: room.model.layOut(width, height)
    onHeightChanged: room.model.layOut(width, height)
    Component.onCompleted: room.model.layOut(width, height)

    Text {
        anchors.centerIn: parent
        visible: room.model.failed
        textFormat: Text.PlainText
        text: room.model.failedText
        color: "white"
        font.pixelSize: 14 * AppTheme.textScale
    }

    Item {
        id: square
        objectName: "avatar-crop-square"
        visible: !room.model.failed && room.model.side > 0
        anchors.centerIn: parent
        width: room.model.side
        height: room.model.side
        clip: true
        property real zoom: 1

        // Zooms about the square's centre, keeping the square inside the picture.
        function zoomTo(next) {
            next = Math.max(1, Math.min(6, next))
            const centreX = (view.contentX + width / 2) / zoom
            const centreY = (view.contentY + height / 2) / zoom
            zoom = next
            view.contentX = Math.max(0, Math.min(view.contentWidth - width, centreX * next - width / 2))
            view.contentY = Math.max(0, Math.min(view.contentHeight - height, centreY * next - height / 2))
        }

        Flickable {
            id: view
            anchors.fill: parent
            contentWidth: room.model.shownSize.width * square.zoom
            contentHeight: room.model.shownSize.height * square.zoom
            boundsBehavior: Flickable.StopAtBounds
            // A new side centres the picture at zoom 1.
            Connections {
                target: room.model
                function onLayoutChanged() {
                    square.zoom = 1
                    view.contentX = (room.model.shownSize.width - room.model.side) / 2
                    view.contentY = (room.model.shownSize.height - room.model.side) / 2
                }
            }
            RoundedPicture {
                width: view.contentWidth
                height: view.contentHeight
                bytes: room.model.picture
                cornerRadius: 0
            }
        }
        WheelHandler { onWheel: (event) => square.zoomTo(square.zoom * (event.angleDelta.y > 0 ? 1.1 : 1 / 1.1)) }
        PinchHandler {
            target: null
            property real startZoom: 1
            onActiveChanged: if (active) startZoom = square.zoom
            onActiveScaleChanged: if (active) square.zoomTo(startZoom * activeScale)
        }
        Canvas {
            anchors.fill: parent
            onPaint: {
                const context = getContext("2d")
                context.reset()
                context.fillStyle = Qt.rgba(0, 0, 0, 0.55)
                context.beginPath()
                context.rect(0, 0, width, height)
                context.arc(width / 2, height / 2, width / 2, 0, 2 * Math.PI, true)
                context.fill()
                context.strokeStyle = Qt.rgba(1, 1, 1, 0.7)
                context.lineWidth = 1
                context.beginPath()
                context.arc(width / 2, height / 2, width / 2 - 0.5, 0, 2 * Math.PI)
                context.stroke()
            }
            onWidthChanged: requestPaint()
            onAvailableChanged: requestPaint()
        }
        BusyIndicator {
            anchors.centerIn: parent
            running: room.model.busy
            visible: running
        }
    }
}
