import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The full-window media viewer: sender and time above, the item in the
// middle between the arrows, the strip of thumbnails below.
FocusScope {
    id: viewer
    required property MediaViewerModel model
    objectName: "media-viewer"
    focus: true
    Component.onCompleted: forceActiveFocus()

    Keys.onEscapePressed: model.close()
    Keys.onLeftPressed: model.go(-1)
    Keys.onRightPressed: model.go(1)

    Rectangle {
        anchors.fill: parent
        // Opaque: the chat's icons would show between the viewer's buttons.
        color: "black"
        // Clicks, the wheel and the hover on the dark layer stay in the viewer.
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: true; onWheel: (wheel) => wheel.accepted = true }
    }

    Item {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 16; rightMargin: 16 }
        height: 60

        Column {
            anchors { left: parent.left; right: actions.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 2
            Text {
                objectName: "viewer-sender"
                textFormat: Text.PlainText
                width: parent.width
                text: viewer.model.sender
                elide: Text.ElideRight
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: "white"
            }
            Text {
                objectName: "viewer-subtitle"
                textFormat: Text.PlainText
                width: parent.width
                text: viewer.model.subtitle
                elide: Text.ElideRight
                font.pixelSize: 12
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }

        Row {
            id: actions
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: 2
            ViewerButton {
                objectName: "viewer-reply"
                visible: viewer.model.canReply
                text: "↩"
                tip: viewer.model.labels.reply
                onClicked: viewer.model.reply()
            }
            Repeater {
                // One per item: each item's star starts fresh.
                model: viewer.model.canFavorite ? [viewer.model.messageId] : []
                delegate: FavoriteButton {
                    id: star
                    objectName: "viewer-favorite"
                    favorited: viewer.model.favorited
                    tip: favorited ? viewer.model.labels.unfavorite : viewer.model.labels.favorite
                    onClicked: viewer.model.toggleFavorite()
                    Connections { target: viewer.model; function onFavoritePopped() { star.pop() } }
                }
            }
            ViewerButton {
                objectName: "viewer-forward"
                visible: viewer.model.canForward
                text: "↪"
                tip: viewer.model.labels.forward
                onClicked: viewer.model.forward()
            }
            ViewerButton {
                objectName: "viewer-save"
                visible: viewer.model.canSave
                text: "⬇"
                tip: viewer.model.labels.save
                onClicked: viewer.model.save()
            }
            ViewerButton {
                id: deleteButton
                objectName: "viewer-delete"
                visible: viewer.model.canDelete
                text: "🗑"
                tip: viewer.model.labels["delete"]
                onClicked: {
                    const at = deleteButton.mapToItem(null, 0, deleteButton.height)
                    viewer.model.remove(at.x, at.y)
                }
            }
            Item {
                width: 17
                height: 22
                anchors.verticalCenter: parent.verticalCenter
                Rectangle { anchors.centerIn: parent; width: 1; height: 22; color: Qt.rgba(1, 1, 1, 0.24) }
            }
            ViewerButton {
                objectName: "viewer-close"
                text: "✕"
                tip: viewer.model.labels.close
                onClicked: viewer.model.close()
            }
        }
    }

    Item {
        id: middle
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: bottom.top }

        Item {
            id: previousColumn
            visible: viewer.model.count > 1
            width: visible ? 72 : 0
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            ViewerButton {
                objectName: "viewer-previous"
                anchors.centerIn: parent
                visible: viewer.model.hasPrevious
                filled: true
                glyphSize: 22
                text: L10n.rightToLeft ? "›" : "‹"
                tip: viewer.model.labels.previous
                onClicked: viewer.model.go(-1)
            }
        }
        Item {
            id: nextColumn
            visible: viewer.model.count > 1
            width: visible ? 72 : 0
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            ViewerButton {
                objectName: "viewer-next"
                anchors.centerIn: parent
                visible: viewer.model.hasNext
                filled: true
                glyphSize: 22
                text: L10n.rightToLeft ? "‹" : "›"
                tip: viewer.model.labels.next
                onClicked: viewer.model.go(1)
            }
        }

        Item {
            id: content
            objectName: "viewer-content"
            anchors { left: previousColumn.right; right: nextColumn.left; top: parent.top; bottom: parent.bottom }

            BubblePicture {
                objectName: "viewer-placeholder"
                anchors.fill: parent
                fit: true
                visible: viewer.model.contentState === "loading"
                image: viewer.model.placeholder
            }
            BusyIndicator {
                anchors.centerIn: parent
                visible: running
                running: viewer.model.contentState === "loading"
                palette.dark: "white"
            }
            Text {
                objectName: "viewer-failure"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 480)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: viewer.model.contentState === "failed"
                text: viewer.model.failure
                font.pixelSize: 14
                color: Qt.rgba(1, 1, 1, 0.7)
            }

            Flickable {
                id: zoomArea
                objectName: "viewer-picture"
                anchors.fill: parent
                visible: viewer.model.contentState === "picture"
                clip: true
                contentWidth: width * viewer.model.zoom
                contentHeight: height * viewer.model.zoom
                interactive: viewer.model.zoom > 1
                boundsBehavior: Flickable.StopAtBounds
                onContentWidthChanged: returnToBounds()

                // Small pictures at their own size, large ones shrunk to fit.
                BubblePicture {
                    width: zoomArea.contentWidth
                    height: zoomArea.contentHeight
                    fit: true
                    largestScale: viewer.model.zoom
                    image: viewer.model.picture
                }
                MouseArea {
                    width: zoomArea.contentWidth
                    height: zoomArea.contentHeight
                    onDoubleClicked: viewer.model.setZoom(viewer.model.zoom > 1.01 ? 1 : 2.5)
                    onWheel: (wheel) => viewer.model.zoomBy(wheel.angleDelta.y > 0 ? 1.25 : 0.8)
                }
            }

            Loader {
                anchors { fill: parent; topMargin: 8; bottomMargin: 8 }
                active: viewer.model.videoPage !== null
                sourceComponent: Component {
                    VideoPageView { page: viewer.model.videoPage; poster: viewer.model.placeholder }
                }
            }
        }
    }

    Item {
        id: bottom
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: viewer.model.count > 1 ? 76 : 24
        ViewerStrip {
            anchors { centerIn: parent }
            width: Math.min(contentWidth, parent.width - 32)
            visible: viewer.model.count > 1
            media: viewer.model
        }
    }
}
