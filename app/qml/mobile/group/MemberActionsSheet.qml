import QtQuick
import Sorvani.App

// The phone's sheet of one group member: the name as its title and a row
// per member action, a disabled one greyed with its reason under it.
// Choosing a row closes the sheet first.
MobileSheet {
    id: sheet
    objectName: "member-actions-sheet"
    property string name: ""
    // Each: key, title, icon, danger, disabled (the reason, or empty).
    property var entries: []
    signal chosen(string key)
    sideMargin: 0

    Column {
        width: parent.width
        Text {
            objectName: "member-actions-title"
            x: 20
            width: parent.width - 40
            bottomPadding: 8
            textFormat: Text.PlainText
            text: sheet.name
            elide: Text.ElideRight
            font.pixelSize: 17 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        Repeater {
            model: sheet.entries
            delegate: Item {
                id: entry
                required property var modelData
                readonly property bool enabledEntry: modelData.disabled === ""
                readonly property color tint: !enabledEntry ? AppTheme.outline
                                            : modelData.danger ? AppTheme.error : AppTheme.onSurface
                objectName: "member-action-" + modelData.key
                width: parent.width
                height: Math.max(52, lines.implicitHeight + 16)
                enabled: enabledEntry
                Accessible.role: Accessible.MenuItem
                Accessible.name: modelData.title
                Accessible.description: modelData.disabled
                Accessible.onPressAction: sheet.chosen(modelData.key)
                Rectangle { anchors.fill: parent; color: press.pressed ? AppTheme.desktopHover : "transparent" }
                TapHandler { id: press; onTapped: sheet.chosen(entry.modelData.key) }
                Text {
                    id: glyph
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    textFormat: Text.PlainText
                    text: entry.modelData.icon
                    font.pixelSize: 18
                    color: entry.tint
                }
                Column {
                    id: lines
                    anchors { left: glyph.right; leftMargin: 8; right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
                    spacing: 2
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: entry.modelData.title
                        elide: Text.ElideRight
                        font.pixelSize: 15 * AppTheme.textScale
                        color: entry.tint
                    }
                    Text {
                        objectName: "member-action-reason"
                        visible: !entry.enabledEntry
                        width: parent.width
                        textFormat: Text.PlainText
                        text: entry.modelData.disabled
                        wrapMode: Text.Wrap
                        font.pixelSize: 12 * AppTheme.textScale
                        color: AppTheme.outline
                    }
                }
            }
        }
    }
}
