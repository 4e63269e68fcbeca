import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The UI host's menu: opens at the pointer, kept inside the window; a click
// outside or Escape closes it without a choice.
Item {
    id: menuLayer
    required property MenuModel model
    objectName: "desktop-menu"
    focus: true
    Keys.onEscapePressed: model.dismiss()

    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onPressed: menuLayer.model.dismiss() }

    Rectangle {
        id: panel
        objectName: "desktop-menu-panel"
        width: Math.max(160, Math.min(360, items.widest))
        height: items.implicitHeight + 12
        x: Math.max(0, Math.min(menuLayer.model.x, menuLayer.width - width))
        y: Math.max(0, Math.min(menuLayer.model.y, menuLayer.height - height))
        radius: 8
        color: AppTheme.desktopMenu
        border.color: AppTheme.desktopBorder

        Column {
            id: items
            y: 6
            width: parent.width
            // The widest entry's own width: the entries take the panel's, so
            // the column's implicit width never grows with a longer text.
            readonly property real widest: {
                let most = 0
                for (let i = 0; i < entries.count; ++i) {
                    const entry = entries.itemAt(i)
                    if (entry) most = Math.max(most, entry.implicitWidth)
                }
                return most
            }
            Repeater {
                id: entries
                model: menuLayer.model.entries
                delegate: Rectangle {
                    required property var modelData
                    required property int index
                    objectName: "menu-entry-" + index
                    width: items.width
                    implicitWidth: row.implicitWidth + 28
                    height: 36
                    color: hover.hovered && !modelData.disabled ? AppTheme.desktopHover : "transparent"
                    opacity: modelData.disabled ? 0.45 : 1
                    HoverHandler { id: hover }
                    ToolTip.visible: modelData.disabled && hover.hovered
                    ToolTip.delay: 300
                    ToolTip.text: modelData.reason ?? ""
                    TapHandler { onTapped: menuLayer.model.choose(index) }
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: modelData.label
                    Accessible.description: modelData.disabled ? (modelData.reason ?? "") : ""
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
                            color: modelData.destructive && !modelData.disabled ? AppTheme.error : AppTheme.onSurfaceVariant
                        }
                        Text {
                            objectName: "menu-entry-label"
                            textFormat: Text.PlainText
                            text: modelData.label
                            width: Math.min(implicitWidth, 360 - 28 - 27)
                            elide: Text.ElideRight
                            font.pixelSize: 13.5 * AppTheme.textScale
                            color: modelData.destructive && !modelData.disabled ? AppTheme.error : AppTheme.onSurface
                        }
                    }
                }
            }
        }
    }
}
