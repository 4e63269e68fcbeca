import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A pop-up menu that opens below its button: each entry a map of "id",
// "label", an optional "icon" glyph and "destructive"; a null entry is a
// divider. Choosing one signals its id; dismissing signals nothing.
Popup {
    id: popover
    property var entries: []
    signal chosen(string id)
    objectName: "popover-menu"
    padding: 0
    width: 200
    background: Rectangle { radius: 12; color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "white"; border.color: AppTheme.outlineVariant; border.width: AppTheme.dark ? 0 : 0.5 }
    contentItem: Column {
        Repeater {
            model: popover.entries
            delegate: Loader {
                required property var modelData
                width: popover.width
                sourceComponent: modelData ? entry : divider
                Component {
                    id: divider
                    Rectangle { height: 1; color: AppTheme.outlineVariant }
                }
                Component {
                    id: entry
                    Item {
                        objectName: "popover-" + modelData.id
                        height: 44
                        Row {
                            anchors.left: parent.left
                            anchors.leftMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 10
                            Text {
                                visible: (modelData.icon || "") !== ""
                                textFormat: Text.PlainText
                                text: modelData.icon || ""
                                font.pixelSize: 20
                                color: AppTheme.primary
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: modelData.label
                                font.pixelSize: 15
                                color: modelData.destructive ? AppTheme.error : AppTheme.onSurface
                            }
                        }
                        TapHandler {
                            onTapped: {
                                popover.close()
                                popover.chosen(modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }
}
