import QtQuick
import Sorvani.App

// The phone's single choice (a group's @-mention): a sheet from the bottom
// with its title and a row per person; a tap closes it with that one. At
// most 0.6 of the window high, the rows scroll inside.
MobileSheet {
    id: sheet
    required property ChooseOneModel model
    objectName: "choose-one-sheet"
    sideMargin: 0
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        Text {
            id: title
            objectName: "choose-one-title"
            anchors { left: parent.left; right: parent.right; leftMargin: 20; rightMargin: 20 }
            horizontalAlignment: Text.AlignLeft
            bottomPadding: 8
            textFormat: Text.PlainText
            text: sheet.model.title
            elide: Text.ElideRight
            font.pixelSize: 17 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        ListView {
            id: list
            objectName: "choose-one-rows"
            width: parent.width
            height: Math.min(contentHeight, sheet.height * 0.6 - title.height - 50)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: sheet.model.rows
            delegate: Item {
                id: row
                required property string itemId
                required property string label
                objectName: "choose-one-row-" + itemId
                width: list.width
                height: 56
                Accessible.role: Accessible.Button
                Accessible.name: label
                Accessible.onPressAction: sheet.model.choose(itemId)
                Rectangle { anchors.fill: parent; color: press.pressed ? AppTheme.desktopHover : "transparent" }
                TapHandler { id: press; onTapped: sheet.model.choose(row.itemId) }
                SidAvatar {
                    id: face
                    anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
                    avatarRadius: 18
                    seed: row.itemId
                    label: row.label
                }
                Text {
                    objectName: "choose-one-name"
                    anchors { left: face.right; leftMargin: 12; right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
                    horizontalAlignment: Text.AlignLeft
                    textFormat: Text.PlainText
                    text: row.label
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 16 * AppTheme.textScale
                    color: AppTheme.onSurface
                }
            }
        }
    }
}
