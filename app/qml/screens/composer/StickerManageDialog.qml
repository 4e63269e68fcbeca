import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The management of my stickers: the add button in the title row, then one
// row per sticker with its picture, its kind, delete and a drag handle.
DialogFrame {
    id: dialog
    required property StickerManageDialogModel model
    objectName: "sticker-manage-dialog"
    title: model.title
    maxWidth: 460
    fixedHeight: 560
    onDismissed: model.dismiss()

    trailing: ToolButton {
        id: addButton
        objectName: "sticker-manage-add"
        enabled: dialog.model.canAdd
        width: 36
        height: 36
        ToolTip.visible: hovered
        ToolTip.text: dialog.model.addTip
        contentItem: Item {
            DrawnIcon {
                objectName: "sticker-manage-add-icon"
                anchors.centerIn: parent
                width: 24
                height: 24
                name: "add"
                color: addButton.enabled ? AppTheme.primary : AppTheme.outline
            }
        }
        background: null
        onClicked: dialog.model.add()
    }

    Item {
        width: parent.width
        height: parent.height

        Text {
            objectName: "sticker-manage-hint"
            visible: dialog.model.empty
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: dialog.model.hint
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.outline
        }

        ListView {
            id: list
            anchors.fill: parent
            topMargin: 8
            bottomMargin: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.model.rows
            delegate: Item {
                id: row
                required property int index
                required property string stickerId
                required property string source
                required property string kind
                // How far the handle dragged the row; it lands where it is let go.
                property real dragged: 0
                objectName: "sticker-row-" + stickerId
                width: ListView.view.width
                height: 64
                z: handle.pressed ? 2 : 1
                transform: Translate { y: row.dragged }

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: handle.pressed ? AppTheme.desktopHover : "transparent"
                }
                Image {
                    id: picture
                    anchors.left: parent.left
                    anchors.leftMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    width: 56
                    height: 56
                    source: row.source
                    sourceSize.width: 200
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                }
                Text {
                    anchors.left: picture.right
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: row.kind
                    font.pixelSize: 14 * AppTheme.textScale
                    color: AppTheme.outline
                }
                ToolButton {
                    objectName: "sticker-delete-" + row.stickerId
                    anchors.right: handleIcon.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    ToolTip.visible: hovered
                    ToolTip.text: dialog.model.deleteTip
                    contentItem: Item {
                        DrawnIcon {
                            objectName: "sticker-delete-icon-" + row.stickerId
                            anchors.centerIn: parent
                            width: 20
                            height: 20
                            name: "delete"
                            color: AppTheme.error
                        }
                    }
                    background: null
                    onClicked: dialog.model.remove(row.stickerId)
                }
                // The handle's icon with 8 px around it, all of it the handle.
                Item {
                    id: handleIcon
                    objectName: "sticker-drag-" + row.stickerId
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    DrawnIcon {
                        objectName: "sticker-drag-icon-" + row.stickerId
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        name: "drag"
                        color: AppTheme.outline
                    }
                    MouseArea {
                        id: handle
                        anchors.fill: parent
                        cursorShape: Qt.SizeVerCursor
                        // The drag is the row's, not a flick of the list.
                        preventStealing: true
                        property real startY: 0
                        onPressed: (mouse) => { startY = mapToItem(list, mouse.x, mouse.y).y }
                        onPositionChanged: (mouse) => { row.dragged = mapToItem(list, mouse.x, mouse.y).y - startY }
                        onReleased: {
                            const to = Math.max(0, Math.min(list.count - 1, row.index + Math.round(row.dragged / row.height)))
                            row.dragged = 0
                            if (to !== row.index)
                                dialog.model.move(row.index, to)
                        }
                        onCanceled: row.dragged = 0
                    }
                }
            }
        }
    }
}
