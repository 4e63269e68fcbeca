import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// "裁剪头像": the picture under a circular mask in a square, panned by
// dragging and zoomed by the wheel (1 to 6 times); "完成" crops what the
// square covers.
DesktopDialog {
    id: dialog
    required property QtObject model
    objectName: "avatar-crop"
    title: model.title
    maxWidth: 480
    fixedHeight: 540
    onDismissed: model.dismiss()

    Rectangle {
        id: room
        width: parent.width
        height: 540 - 48 - 120
        color: "black"
        onWidthChanged: dialog.model.layOut(width, height)
        onHeightChanged: dialog.model.layOut(width, height)
        Component.onCompleted: dialog.model.layOut(width, height)

        Text {
            anchors.centerIn: parent
            visible: dialog.model.failed
            textFormat: Text.PlainText
            text: dialog.model.failedText
            color: "white"
            font.pixelSize: 14 * AppTheme.textScale
        }

        Item {
            id: square
            objectName: "avatar-crop-square"
            visible: !dialog.model.failed && dialog.model.side > 0
            anchors.centerIn: parent
            width: dialog.model.side
            height: dialog.model.side
            clip: true
            property real zoom: 1

            Flickable {
                id: view
                anchors.fill: parent
                contentWidth: dialog.model.shownSize.width * square.zoom
                contentHeight: dialog.model.shownSize.height * square.zoom
                boundsBehavior: Flickable.StopAtBounds
                // A new side centres the picture at zoom 1.
                Connections {
                    target: dialog.model
                    function onLayoutChanged() {
                        square.zoom = 1
                        view.contentX = (dialog.model.shownSize.width - dialog.model.side) / 2
                        view.contentY = (dialog.model.shownSize.height - dialog.model.side) / 2
                    }
                }
                RoundedPicture {
                    width: view.contentWidth
                    height: view.contentHeight
                    bytes: dialog.model.picture
                    cornerRadius: 0
                }
            }
            WheelHandler {
                onWheel: (event) => {
                    const next = Math.max(1, Math.min(6, square.zoom * (event.angleDelta.y > 0 ? 1.1 : 1 / 1.1)))
                    const centreX = (view.contentX + square.width / 2) / square.zoom
                    const centreY = (view.contentY + square.height / 2) / square.zoom
                    square.zoom = next
                    view.contentX = Math.max(0, Math.min(view.contentWidth - square.width, centreX * next - square.width / 2))
                    view.contentY = Math.max(0, Math.min(view.contentHeight - square.height, centreY * next - square.height / 2))
                }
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
            }
            BusyIndicator {
                anchors.centerIn: parent
                running: dialog.model.busy
                visible: running
            }
        }
    }

    actions: [
        DesktopConfirmButton {
            objectName: "avatar-crop-done"
            text: dialog.model.doneLabel
            enabled: dialog.model.canFinish
            onClicked: dialog.model.finishCrop(square.zoom, view.contentX, view.contentY)
        },
        DesktopTextButton {
            objectName: "avatar-crop-cancel"
            text: L10n.t("取消")
            onClicked: dialog.model.dismiss()
        }
    ]
}
