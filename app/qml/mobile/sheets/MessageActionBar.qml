import QtQuick
import QtQuick.Layouts
import Sorvani.App

// The phone's actions of a held message: the quick reactions (mine marked)
// above the entries as tiles in rows of four.
MobileSheet {
    id: sheet
    required property MessageMenuModel model
    objectName: "message-actions-sheet"
    sideMargin: 16
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        spacing: 12
        Row {
            id: reactions
            visible: sheet.model.reactions.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Repeater {
                model: sheet.model.reactions
                delegate: Rectangle {
                    required property var modelData
                    objectName: "react-" + modelData.value
                    width: Math.max(44, glyph.implicitWidth + 16)
                    height: 44
                    radius: 22
                    color: modelData.mine ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                                          : AppTheme.dark ? AppTheme.surfaceContainerHighest : "#F2F3F5"
                    Text {
                        id: glyph
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: modelData.value
                        font.pixelSize: modelData.word ? 12 : 22
                        font.bold: modelData.word
                        color: AppTheme.onSurface
                    }
                    TapHandler { onTapped: sheet.model.react(modelData.value) }
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.value
                    Accessible.onPressAction: sheet.model.react(modelData.value)
                }
            }
        }
        GridLayout {
            width: parent.width
            columns: 4
            columnSpacing: 0
            rowSpacing: 12
            Repeater {
                model: sheet.model.entries
                delegate: Item {
                    id: entry
                    required property var modelData
                    required property int index
                    objectName: "message-menu-entry-" + index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: tile.implicitHeight
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: modelData.label
                    Accessible.onPressAction: sheet.model.choose(index)
                    Column {
                        id: tile
                        width: parent.width
                        spacing: 6
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 48
                            height: 48
                            radius: 14
                            color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "#F2F3F5"
                            Text {
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: entry.modelData.icon
                                font.pixelSize: 22
                                color: entry.modelData.destructive ? AppTheme.error : AppTheme.onSurfaceVariant
                            }
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            text: entry.modelData.label
                            font.pixelSize: 12 * AppTheme.textScale
                            color: entry.modelData.destructive ? AppTheme.error : AppTheme.onSurface
                        }
                    }
                    TapHandler { onTapped: sheet.model.choose(entry.index) }
                }
            }
        }
    }
}
