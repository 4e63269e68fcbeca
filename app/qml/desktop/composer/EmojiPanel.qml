import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The emoji under the composer: a tap inserts one, the key at the end deletes back.
Rectangle {
    id: panel
    objectName: "composer-emoji-panel"
    signal picked(string emoji)
    signal backspace()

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
        anchors.fill: parent
        anchors.margins: 12
        anchors.topMargin: 13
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
}
