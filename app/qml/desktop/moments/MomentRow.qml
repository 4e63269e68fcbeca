import QtQuick
import QtQuick.Layouts
import Sorvani.App

// One moment of the column: the author, the time and the like and comment
// counts, two lines of text, up to four thumbnails and the undelivered line.
Rectangle {
    id: tile
    property var row: ({})
    signal menuAsked(point at)
    objectName: "moment-row-" + row.id
    implicitHeight: body.implicitHeight + 20
    color: hover.hovered ? AppTheme.desktopHover : "transparent"

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => tile.menuAsked(tile.mapToItem(null, point.position.x, point.position.y))
    }

    ColumnLayout {
        id: body
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10; leftMargin: 14; rightMargin: 14 }
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                textFormat: Text.PlainText
                text: tile.row.name ?? ""
                font.bold: true
                font.pixelSize: 14 * AppTheme.textScale
                color: AppTheme.onSurface
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                textFormat: Text.PlainText
                text: tile.row.time ?? ""
                font.pixelSize: 12 * AppTheme.textScale
                color: AppTheme.outline
            }
            Text {
                textFormat: Text.PlainText
                visible: (tile.row.likes ?? 0) > 0
                text: "♡ " + tile.row.likes
                font.pixelSize: 12 * AppTheme.textScale
                color: AppTheme.outline
            }
            Text {
                textFormat: Text.PlainText
                visible: (tile.row.comments ?? 0) > 0
                text: "💬 " + tile.row.comments
                font.pixelSize: 12 * AppTheme.textScale
                color: AppTheme.outline
            }
        }
        Text {
            textFormat: Text.PlainText
            visible: text !== ""
            text: tile.row.text ?? ""
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.onSurface
        }
        Row {
            visible: (tile.row.thumbs ?? []).length > 0
            spacing: 4
            Repeater {
                model: tile.row.thumbs ?? []
                delegate: Item {
                    required property var modelData
                    required property int index
                    width: 52
                    height: 52
                    Rectangle { anchors.fill: parent; radius: 4; color: AppTheme.desktopHover }
                    RoundedPicture { anchors.fill: parent; bytes: parent.modelData; cornerRadius: 4 }
                    Rectangle {
                        visible: parent.index === 3 && (tile.row.extra ?? 0) > 0
                        anchors.fill: parent
                        radius: 4
                        color: "#80000000"
                        Text {
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: "+" + tile.row.extra
                            font.pixelSize: 16
                            font.bold: true
                            color: "white"
                        }
                    }
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            visible: text !== ""
            text: tile.row.unsent ?? ""
            font.pixelSize: 12 * AppTheme.textScale
            color: AppTheme.error
        }
    }
}
