import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's row of uploads not delivered yet, as an outgoing picture at
// the trailing edge: one framed tile with a progress ring, or an album of up
// to four tiles. A tap on a tile opens its sheet (retry or remove what
// failed, else cancel the sending).
Item {
    id: outboxRow
    // The layout from the list model's phoneOutbox role.
    required property var layout
    required property string rowKey
    required property color frameColor
    signal tileTapped(int tile, real x, real y)
    objectName: rowKey
    implicitHeight: frame.height + 10
    Accessible.role: Accessible.Button
    Accessible.name: layout.label

    // The media frame: 3 of the bubble colour around the content.
    Rectangle {
        id: frame
        objectName: "outbox-frame"
        anchors { right: parent.right; top: parent.top; topMargin: 5 }
        width: outboxRow.layout.width + 6
        height: outboxRow.layout.height + 6
        radius: 12
        color: outboxRow.frameColor

        Flow {
            id: tiles
            anchors { left: parent.left; leftMargin: 3; top: parent.top; topMargin: 3 }
            width: outboxRow.layout.width
            spacing: 2
            Repeater {
                model: outboxRow.layout.tiles
                delegate: Item {
                    id: tile
                    required property var modelData
                    required property int index
                    objectName: "outbox-tile-" + modelData.id
                    width: modelData.width
                    height: modelData.height

                    Rectangle {
                        anchors.fill: parent
                        radius: outboxRow.layout.album ? 4 : 9
                        color: "#1C1C1E"
                        visible: !picture.ready
                        Text {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: tile.modelData.video ? "🎬" : "🖼"
                            font.pixelSize: outboxRow.layout.album ? 28 : 36
                            color: "white"
                            opacity: 0.38
                        }
                    }
                    RoundedPicture {
                        id: picture
                        anchors.fill: parent
                        bytes: tile.modelData.thumb
                        cornerRadius: outboxRow.layout.album ? 4 : 9
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: outboxRow.layout.album ? 4 : 9
                        color: Qt.rgba(0, 0, 0, tile.modelData.veil)
                    }
                    Text {
                        objectName: "outbox-more"
                        visible: tile.modelData.more > 0
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: "+" + tile.modelData.more
                        font.pixelSize: 26
                        font.weight: Font.Medium
                        color: "white"
                    }
                    OutboxStatus {
                        objectName: "outbox-status-" + tile.modelData.id
                        visible: tile.modelData.more === 0
                        anchors.centerIn: parent
                        diameter: tile.modelData.statusSize
                        failed: tile.modelData.failed
                        progress: tile.modelData.progress
                        percent: tile.modelData.percent
                    }
                    // The marks of a tile that stands for several.
                    OutboxStatus {
                        objectName: "outbox-sending-mark"
                        visible: tile.modelData.sendingMark
                        anchors { right: parent.right; bottom: parent.bottom; margins: 6 }
                        diameter: tile.modelData.statusSize
                    }
                    OutboxStatus {
                        objectName: "outbox-failed-mark"
                        visible: tile.modelData.failedMark
                        anchors { left: parent.left; bottom: parent.bottom; margins: 6 }
                        diameter: tile.modelData.statusSize
                        failed: true
                    }
                    TapHandler {
                        onTapped: (point) => {
                            const at = tile.mapToItem(null, point.position.x, point.position.y)
                            outboxRow.tileTapped(tile.index, at.x, at.y)
                        }
                    }
                }
            }
        }
    }

    // A failed mark on white, or a ring (spinning without progress) on a
    // dark disc with the percentage inside.
    component OutboxStatus: Item {
        id: status
        property real diameter: 48
        property bool failed: false
        property real progress: -1
        property string percent: ""
        width: diameter
        height: diameter
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: status.failed ? "white" : Qt.rgba(0, 0, 0, 0.45)
        }
        Text {
            visible: status.failed
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: "⚠"
            font.pixelSize: status.diameter * 0.6
            color: AppTheme.error
        }
        ProgressRing {
            visible: !status.failed && status.progress >= 0
            anchors { fill: parent; margins: status.diameter / 8 }
            progress: Math.max(status.progress, 0)
            strokeWidth: 2.5
            color: "white"
        }
        BusyIndicator {
            anchors { fill: parent; margins: status.diameter / 8 }
            running: !status.failed && status.progress < 0 && status.visible
            visible: running
            padding: 0
            palette.dark: "white"  // the style's ring is dark on any disc
        }
        Text {
            objectName: "outbox-percent"
            visible: !status.failed && status.percent !== ""
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: status.percent
            font.pixelSize: status.diameter / 4.5
            font.weight: Font.DemiBold
            color: "white"
        }
    }
}
