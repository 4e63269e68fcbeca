import QtQuick
import Sorvani.App

// The floating bar of the home's three tabs.
Item {
    id: bottomBar
    objectName: "mobile-bottom-bar"
    // Each: label, icon, selected, badge.
    property var items: []
    signal selected(int index)
    height: 58

    Rectangle {
        y: 2
        width: parent.width
        height: parent.height
        radius: 29
        color: "#1F000000"
    }
    Rectangle {
        width: parent.width
        height: parent.height
        radius: 29
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : AppTheme.surface
        Row {
            anchors.fill: parent
            anchors.margins: 4
            Repeater {
                model: bottomBar.items
                delegate: Rectangle {
                    id: tabItem
                    required property int index
                    required property var modelData
                    objectName: "mobile-tab-" + index
                    width: (bottomBar.width - 8) / 3
                    height: bottomBar.height - 8
                    radius: 23
                    color: modelData.selected ? AppTheme.surfaceContainerHighest : "transparent"
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.label
                    Accessible.onPressAction: bottomBar.selected(index)
                    Column {
                        anchors.centerIn: parent
                        spacing: 1
                        // Filled while selected, an outline otherwise.
                        DrawnIcon {
                            objectName: "mobile-tab-icon-" + tabItem.index
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 22
                            height: 22
                            name: tabItem.modelData.icon
                            filled: tabItem.modelData.selected
                            color: tabItem.modelData.selected ? AppTheme.onSurface : AppTheme.onSurfaceVariant
                            Rectangle {
                                objectName: "mobile-tab-badge-" + tabItem.index
                                visible: tabItem.modelData.badge > 0
                                // Over the icon's end corner, which mirrors with the layout.
                                anchors { left: parent.right; leftMargin: -6 }
                                y: -4
                                width: Math.max(16, badgeText.implicitWidth + 8)
                                height: 16
                                radius: 8
                                color: AppTheme.error
                                Text {
                                    id: badgeText
                                    objectName: "mobile-tab-badge-text-" + tabItem.index
                                    anchors.centerIn: parent
                                    textFormat: Text.PlainText
                                    text: String(tabItem.modelData.badge)
                                    font.pixelSize: 10
                                    font.bold: true
                                    color: AppTheme.onError
                                }
                            }
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            textFormat: Text.PlainText
                            text: tabItem.modelData.label
                            font.pixelSize: 11 * AppTheme.textScale
                            font.weight: Font.DemiBold
                            color: tabItem.modelData.selected ? AppTheme.onSurface : AppTheme.onSurfaceVariant
                        }
                    }
                    TapHandler { onTapped: bottomBar.selected(tabItem.index) }
                }
            }
        }
    }
}
