import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The sticker page of the emoji panel: a header with the count or the
// picks and its buttons, then the add cell and my stickers, four a row.
Item {
    id: page
    required property StickerPageModel model

    Text {
        id: title
        anchors.left: parent.left
        anchors.leftMargin: 14
        height: 32
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        text: page.model.title
        font.pixelSize: 12
        color: AppTheme.outline
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 6
        height: 32
        component HeaderButton: Button {
            id: headerButton
            property bool strong: false
            flat: true
            focusPolicy: Qt.NoFocus
            height: 32
            font.pixelSize: 13
            font.weight: strong ? Font.DemiBold : Font.Normal
            contentItem: Text {
                textFormat: Text.PlainText
                text: headerButton.text
                font: headerButton.font
                color: headerButton.enabled ? AppTheme.primary : AppTheme.outline
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitWidth: 48
                radius: 8
                color: headerButton.hovered ? AppTheme.desktopHover : "transparent"
            }
        }
        HeaderButton {
            objectName: "sticker-select"
            visible: !page.model.selecting && !page.model.empty
            text: page.model.selectLabel
            onClicked: page.model.startSelecting()
        }
        HeaderButton {
            objectName: "sticker-manage"
            visible: !page.model.selecting && !page.model.empty
            text: page.model.manageLabel
            onClicked: page.model.manage()
        }
        HeaderButton {
            objectName: "sticker-select-cancel"
            visible: page.model.selecting
            enabled: page.model.canCancel
            text: page.model.cancelLabel
            onClicked: page.model.cancelSelecting()
        }
        HeaderButton {
            objectName: "sticker-select-send"
            visible: page.model.selecting
            enabled: page.model.canSend
            strong: true
            text: page.model.sendLabel
            onClicked: page.model.sendPicked()
        }
    }

    Flickable {
        id: area
        objectName: "emoji-stickers"
        anchors.fill: parent
        anchors.topMargin: 32
        readonly property real cell: (width - 20 - 3 * 8) / 4
        contentHeight: cells.height + 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        // As wide as the page's room, so that a short grid starts at the
        // right edge in right-to-left as a full one does.
        Grid {
            id: cells
            x: 10
            width: area.width - 20
            columns: 4
            spacing: 8

            Rectangle {
                objectName: "sticker-add"
                width: area.cell
                height: area.cell
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: AppTheme.outlineVariant
                DrawnIcon {
                    objectName: "sticker-add-icon"
                    anchors.centerIn: parent
                    width: 26
                    height: 26
                    name: "add"
                    color: page.model.selecting ? AppTheme.outlineVariant : AppTheme.outline
                }
                MouseArea { anchors.fill: parent; onClicked: page.model.add() }
                Accessible.role: Accessible.Button
                Accessible.name: L10n.t("添加表情")
                Accessible.onPressAction: page.model.add()
            }

            Item {
                visible: page.model.empty
                width: area.cell
                height: area.cell
                Text {
                    objectName: "sticker-hint"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: page.model.hint
                    font.pixelSize: 12
                    color: AppTheme.outline
                }
            }

            Repeater {
                model: page.model.rows
                delegate: Item {
                    id: sticker
                    required property string stickerId
                    required property string source
                    required property int check
                    objectName: "sticker-" + stickerId
                    width: area.cell
                    height: area.cell
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: press.pressed ? AppTheme.desktopHover : "transparent"
                    }
                    Image {
                        anchors.fill: parent
                        anchors.margins: 4
                        source: sticker.source
                        sourceSize.width: 200
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                    }
                    MouseArea { id: press; anchors.fill: parent; onClicked: page.model.tap(sticker.stickerId) }
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.t("[表情]")
                    Accessible.checkable: page.model.selecting
                    Accessible.checked: sticker.check >= 0
                    Accessible.onPressAction: page.model.tap(sticker.stickerId)
                    Rectangle {
                        objectName: "sticker-check-" + sticker.stickerId
                        visible: page.model.selecting
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 2
                        width: 20
                        height: 20
                        radius: 10
                        border.width: 1.5
                        border.color: sticker.check < 0 ? AppTheme.outline : AppTheme.primary
                        color: sticker.check < 0 ? Qt.rgba(AppTheme.surface.r, AppTheme.surface.g, AppTheme.surface.b, 0.7)
                                                 : AppTheme.primary
                        Text {
                            anchors.centerIn: parent
                            visible: sticker.check >= 0
                            textFormat: Text.PlainText
                            text: sticker.check + 1
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            lineHeight: 1
                            color: AppTheme.onPrimary
                        }
                    }
                }
            }
        }
    }
}
