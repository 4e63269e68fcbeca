import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// Uploads not delivered yet, as an outgoing bubble at the right: one cell or
// a grid of up to four, then "发送中…" or the failure with retry and delete.
Item {
    id: outboxRow
    // The layout from the list model's outbox role.
    required property var layout
    required property string rowKey
    // The outgoing bubbles' colours: outgoing, secondaryText.
    required property var colors
    signal cancel(string id)
    signal retry()
    signal remove()
    signal menuAsked(real x, real y)
    objectName: rowKey
    implicitHeight: box.height + 6

    Rectangle {
        id: box
        anchors.right: parent.right
        y: 3
        width: Math.max(content.width, outboxRow.layout.failed ? outboxRow.layout.statusWidth : 0) + 6
        height: content.height + status.height + 10
        radius: 8
        color: outboxRow.colors.outgoing
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: (point) => {
                const at = box.mapToItem(null, point.position.x, point.position.y)
                outboxRow.menuAsked(at.x, at.y)
            }
        }
        Flow {
            id: content
            anchors { left: parent.left; leftMargin: 3; top: parent.top; topMargin: 3 }
            width: outboxRow.layout.cells.length > 1 ? 240 : outboxRow.layout.width
            spacing: 2
            Repeater {
                model: outboxRow.layout.cells
                delegate: Rectangle {
                    id: cell
                    required property var modelData
                    width: modelData.width
                    height: modelData.height
                    radius: 6
                    clip: true
                    color: "#3A3D42"
                    Text {
                        textFormat: Text.PlainText
                        visible: cell.modelData.visual
                        anchors.centerIn: parent
                        text: cell.modelData.video ? "🎬" : "🖼"
                        font.pixelSize: 32
                        opacity: 0.38
                    }
                    Column {
                        visible: !cell.modelData.visual
                        anchors { left: parent.left; leftMargin: 12; right: parent.right
                                  rightMargin: cell.modelData.height >= 100 ? 12 : 64; verticalCenter: parent.verticalCenter }
                        Text {
                            width: parent.width
                            text: cell.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            wrapMode: Text.Wrap
                            maximumLineCount: cell.modelData.nameLines
                            font.pixelSize: 13
                            color: "white"
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "outbox-size-" + cell.modelData.id
                            text: cell.modelData.sizeText
                            font.pixelSize: 11.5 * AppTheme.textScale
                            color: Qt.rgba(1, 1, 1, 0.6)
                        }
                    }
                    Rectangle { visible: cell.modelData.visual; anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.25) }
                    Text {
                        textFormat: Text.PlainText
                        visible: cell.modelData.failed
                        anchors.centerIn: parent
                        text: "❗"
                        font.pixelSize: 30
                        color: "#FF3B30"
                    }
                    Rectangle {
                        objectName: "outbox-cancel-" + cell.modelData.id
                        visible: !cell.modelData.failed
                        width: 40; height: 40; radius: 20
                        color: Qt.rgba(0, 0, 0, 0.4)
                        anchors.horizontalCenter: cell.modelData.controlCentred ? parent.horizontalCenter : undefined
                        anchors.right: cell.modelData.controlCentred ? undefined : parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        BusyIndicator { anchors.fill: parent; running: cell.modelData.spinning; visible: running }
                        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "✕"; font.pixelSize: 16; color: "white" }
                        HoverHandler { id: cancelHover }
                        ToolTip.visible: cancelHover.hovered
                        ToolTip.text: L10n.t("取消发送")
                        TapHandler { onTapped: outboxRow.cancel(cell.modelData.id) }
                        Accessible.role: Accessible.Button
                        Accessible.name: L10n.t("取消发送")
                        Accessible.onPressAction: outboxRow.cancel(cell.modelData.id)
                    }
                    Rectangle {
                        objectName: "outbox-percent-" + cell.modelData.id
                        visible: cell.modelData.percent !== ""
                        anchors { left: parent.left; leftMargin: 6; top: parent.top; topMargin: 6 }
                        width: percentText.implicitWidth + 12
                        height: 20
                        radius: 10
                        color: Qt.rgba(0.9, 0.2, 0.2, 0.8)
                        Text { textFormat: Text.PlainText; id: percentText; anchors.centerIn: parent; text: cell.modelData.percent; font.pixelSize: 11.5 * AppTheme.textScale; font.weight: Font.DemiBold; color: "white" }
                    }
                    Rectangle {
                        visible: cell.modelData.more > 0
                        anchors.fill: parent
                        color: Qt.rgba(0, 0, 0, 0.45)
                        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "+" + cell.modelData.more; font.pixelSize: 20; font.weight: Font.DemiBold; color: "white" }
                    }
                }
            }
        }
        Column {
            id: status
            anchors { left: content.left; top: content.bottom; topMargin: 4 }
            width: outboxRow.layout.statusWidth
            Text {
                width: parent.width
                text: outboxRow.layout.status
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: (outboxRow.layout.failed ? 12 : 11) * AppTheme.textScale
                color: outboxRow.layout.failed ? AppTheme.error : outboxRow.colors.secondaryText
            }
            Row {
                visible: outboxRow.layout.failed
                spacing: 4
                TextButton { text: L10n.t("重试"); onClicked: outboxRow.retry() }
                TextButton {
                    text: L10n.t("删除")
                    contentItem: Text { text: parent.text; font: parent.font; color: AppTheme.error
                                        textFormat: Text.PlainText
                                        horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                    onClicked: outboxRow.remove()
                }
            }
        }
    }
}
