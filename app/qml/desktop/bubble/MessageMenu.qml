import QtQuick
import Sorvani.App

// The menu of a message that takes reactions: a row of reaction chips above
// the entries. A click outside or Escape closes it without a choice.
Item {
    id: menuLayer
    required property MessageMenuModel model
    objectName: "message-menu"
    focus: true
    Keys.onEscapePressed: model.dismiss()

    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onPressed: menuLayer.model.dismiss() }

    Rectangle {
        id: panel
        objectName: "message-menu-panel"
        // As wide as its widest line: the menu sets no limits of its own.
        readonly property real entriesWidth: {
            let widest = 0
            for (let i = 0; i < entryRepeater.count; ++i) {
                const entry = entryRepeater.itemAt(i)
                if (entry) widest = Math.max(widest, entry.implicitWidth)
            }
            return widest
        }
        width: Math.max(reactionRow.implicitWidth + 12, entriesWidth)
        height: body.implicitHeight + 12
        // It opens from the pointer towards the end edge: leftwards in right-to-left.
        x: Math.max(0, Math.min(LayoutMirroring.enabled ? menuLayer.model.x - width : menuLayer.model.x,
                                menuLayer.width - width))
        y: Math.max(0, Math.min(menuLayer.model.y, menuLayer.height - height))
        radius: 8
        color: AppTheme.desktopMenu
        border.color: AppTheme.desktopBorder

        Column {
            id: body
            y: 6
            width: parent.width
            Row {
                id: reactionRow
                anchors.left: parent.left
                anchors.leftMargin: 6
                spacing: 2
                topPadding: 2
                bottomPadding: 2
                Repeater {
                    model: menuLayer.model.reactions
                    delegate: Rectangle {
                        required property var modelData
                        objectName: "react-" + modelData.value
                        width: Math.max(34, glyph.implicitWidth + 8)
                        height: 36
                        radius: 18
                        color: modelData.mine ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                                              : "transparent"
                        Behavior on color { ColorAnimation { duration: 200 } }
                        Text {
                            id: glyph
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: modelData.value
                            font.pixelSize: modelData.word ? 11 : 20
                            font.bold: modelData.word
                            color: AppTheme.onSurface
                        }
                        TapHandler { onTapped: menuLayer.model.react(modelData.value) }
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.value
                        Accessible.onPressAction: menuLayer.model.react(modelData.value)
                    }
                }
            }
            Item { width: 1; height: 9
                Rectangle { anchors.verticalCenter: parent.verticalCenter; width: panel.width; height: 1; color: AppTheme.divider }
            }
            Column {
                id: items
                width: parent.width
                Repeater {
                    id: entryRepeater
                    model: menuLayer.model.entries
                    delegate: Rectangle {
                        required property var modelData
                        required property int index
                        objectName: "message-menu-entry-" + index
                        width: items.width
                        implicitWidth: row.implicitWidth + 28
                        height: 36
                        color: hover.hovered ? AppTheme.desktopHover : "transparent"
                        HoverHandler { id: hover }
                        TapHandler { onTapped: menuLayer.model.choose(index) }
                        Accessible.role: Accessible.MenuItem
                        Accessible.name: modelData.label
                        Accessible.onPressAction: menuLayer.model.choose(index)
                        Row {
                            id: row
                            anchors.left: parent.left
                            anchors.leftMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 10
                            Text {
                                textFormat: Text.PlainText
                                text: modelData.icon
                                font.pixelSize: 17 * AppTheme.textScale
                                color: modelData.destructive ? AppTheme.error : AppTheme.onSurfaceVariant
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: modelData.label
                                font.pixelSize: 13.5 * AppTheme.textScale
                                color: modelData.destructive ? AppTheme.error : AppTheme.onSurface
                            }
                        }
                    }
                }
            }
        }
    }
}
