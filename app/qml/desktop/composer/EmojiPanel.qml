import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The emoji under the composer: a tap inserts one, the key at the end deletes
// back. With a sticker page (the composer's stickers) a tab in the bottom bar
// shows my stickers: a tap sends one, the first cell adds more.
Rectangle {
    id: panel
    objectName: "composer-emoji-panel"
    signal picked(string emoji)
    signal backspace()
    signal addStickers()
    property QtObject stickers: null
    property bool stickerPage: false

    implicitHeight: 260
    color: AppTheme.desktopPanel
    Rectangle { width: parent.width; height: 1; color: AppTheme.desktopBorder }

    readonly property var emoji: [
        "😀", "😁", "😂", "🤣", "😊", "😍", "😘", "😜", "🤔", "😎", "😭", "😡", "😱", "😴", "🙄", "😅",
        "👍", "👎", "👏", "🙏", "🤝", "💪", "👌", "✌️", "❤️", "💔", "🔥", "🎉", "🌹", "☕", "🍺", "🎂",
        "👋", "🙈", "🤗", "😇", "🥳", "😤", "🤩", "😷"
    ]

    GridView {
        id: grid
        visible: !panel.stickerPage
        anchors.fill: parent
        anchors.margins: 12
        anchors.topMargin: 13
        anchors.bottomMargin: 44
        cellWidth: 40
        cellHeight: 40
        clip: true
        model: panel.emoji
        delegate: Text {
            required property string modelData
            width: 40
            height: 40
            text: modelData
            textFormat: Text.PlainText
            font.pixelSize: 24
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            MouseArea { anchors.fill: parent; onClicked: panel.picked(parent.modelData) }
        }
    }

    ToolButton {
        objectName: "composer-emoji-backspace"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        text: "⌫"
        font.pixelSize: 20
        onClicked: panel.backspace()
    }

    Item {
        objectName: "emoji-stickers"
        visible: panel.stickerPage && panel.stickers !== null
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: 44

        Text {
            textFormat: Text.PlainText
            id: stickerTitle
            x: 14
            height: 32
            verticalAlignment: Text.AlignVCenter
            text: panel.stickers ? panel.stickers.title : ""
            font.pixelSize: 12
            color: AppTheme.outline
        }

        // The add cell first, then my stickers in order, four to a row.
        Flickable {
            id: stickerArea
            anchors.fill: parent
            anchors.topMargin: 32
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            readonly property real cell: Math.min(Math.floor(width / 4), 88)
            contentHeight: stickerFlow.implicitHeight + 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Flow {
                id: stickerFlow
                width: stickerArea.width
                Item {
                    width: stickerArea.cell
                    height: stickerArea.cell
                    Rectangle {
                        objectName: "sticker-add"
                        anchors.fill: parent
                        anchors.margins: 4
                        radius: 8
                        color: "transparent"
                        border.width: 1
                        border.color: AppTheme.outlineVariant
                        Text {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: "+"
                            font.pixelSize: 26
                            color: AppTheme.outline
                        }
                        MouseArea { anchors.fill: parent; onClicked: panel.addStickers() }
                    }
                }
                Repeater {
                    model: panel.stickers
                    delegate: Item {
                        id: stickerCell
                        required property int index
                        required property string stickerId
                        required property string source
                        objectName: "sticker-" + stickerId
                        width: stickerArea.cell
                        height: stickerArea.cell
                        Image {
                            anchors.fill: parent
                            anchors.margins: 4
                            source: stickerCell.source
                            sourceSize.width: 200
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                        }
                        MouseArea { anchors.fill: parent; onClicked: panel.stickers.send(stickerCell.index) }
                    }
                }
            }
        }
    }

    Row {
        objectName: "emoji-tabs"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: 4
        height: 44
        ToolButton {
            objectName: panel.stickerPage ? "emoji-tab-selected" : "emoji-tab-stickers"
            visible: panel.stickers !== null
            width: 40
            height: 40
            anchors.verticalCenter: parent.verticalCenter
            text: "😀"
            font.pixelSize: 22
            ToolTip.visible: hovered
            ToolTip.text: L10n.t("我的表情")
            background: Rectangle {
                radius: 8
                color: panel.stickerPage ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                                         : "transparent"
            }
            onClicked: panel.stickerPage = true
        }
        ToolButton {
            objectName: panel.stickerPage ? "emoji-tab-smileys" : "emoji-tab-selected"
            width: 40
            height: 40
            anchors.verticalCenter: parent.verticalCenter
            text: "☺"
            font.pixelSize: 22
            background: Rectangle {
                radius: 8
                color: panel.stickerPage ? "transparent"
                                         : Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
            }
            onClicked: panel.stickerPage = false
        }
    }
}
