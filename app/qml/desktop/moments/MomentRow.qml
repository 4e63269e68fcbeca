import QtQuick
import QtQuick.Layouts
import Sorvani.App

// One moment of the column: the author, the time and the like and comment
// counts, two lines of text, up to four thumbnails and the undelivered line.
Rectangle {
    id: tile
    // As the column's model gives it (MomentColumnListModel's row role).
    required property var row
    property bool selected: false
    signal tapped()
    signal menuAsked(point at)
    objectName: "moment-row-" + row.id
    implicitHeight: body.implicitHeight + 20
    color: selected ? AppTheme.desktopSelectedRow : hover.hovered ? AppTheme.desktopHover : "transparent"

    HoverHandler { id: hover }
    TapHandler { onTapped: tile.tapped() }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => tile.menuAsked(tile.mapToItem(null, point.position.x, point.position.y))
    }

    ChatAvatar {
        id: avatar
        anchors { left: parent.left; top: parent.top; leftMargin: 14; topMargin: 10 }
        avatarRadius: 20
        seed: tile.row.avatar?.seed ?? ""
        label: tile.row.avatar?.label ?? ""
        picked: tile.row.avatar?.picked ?? ""
        picture: tile.row.avatar?.picture
    }
    ColumnLayout {
        id: body
        anchors { left: avatar.right; right: parent.right; top: parent.top; margins: 10; rightMargin: 14 }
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
                delegate: MomentThumb {
                    required property var modelData
                    required property int index
                    side: 52
                    thumb: modelData
                    extra: index === 3 ? (tile.row.extra ?? 0) : 0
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
