import QtQuick
import QtQuick.Layouts
import Sorvani.App

// The attachment panel under the composer's row: the composer's tiles in
// rows of four, each closing the panel before its action.
Rectangle {
    id: panel
    objectName: "composer-panel"
    required property ComposerModel model
    color: AppTheme.dark ? AppTheme.surfaceContainerHigh : AppTheme.surface
    implicitHeight: grid.implicitHeight + 8 + 12

    GridLayout {
        id: grid
        x: 8
        y: 8
        width: parent.width - 16
        columns: 4
        rowSpacing: 8
        columnSpacing: 0
        Repeater {
            model: panel.model.panelOpen ? panel.model.panelTiles() : []
            delegate: Item {
                id: cell
                required property var modelData
                objectName: "composer-tile-" + modelData.key
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: tileColumn.implicitHeight + 8
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.onPressAction: panel.model.runPanelTile(modelData.key)
                Column {
                    id: tileColumn
                    width: parent.width
                    y: 4
                    spacing: 2
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 32
                        height: 32
                        radius: 8
                        color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "white"
                        Text {
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: cell.modelData.icon
                            font.pixelSize: 24
                            color: cell.modelData.active ? (cell.modelData.alarm ? AppTheme.error : AppTheme.primary)
                                                         : AppTheme.onSurface
                            opacity: cell.modelData.active || !cell.modelData.alarm ? 1 : 0.55
                        }
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        text: cell.modelData.shown
                        lineHeight: 1.25
                        font.pixelSize: 12 * AppTheme.textScale
                        color: cell.modelData.active ? (cell.modelData.alarm ? AppTheme.error : AppTheme.primary)
                                                     : AppTheme.onSurfaceVariant
                    }
                }
                MouseArea { anchors.fill: parent; onClicked: panel.model.runPanelTile(cell.modelData.key) }
            }
        }
    }
}
