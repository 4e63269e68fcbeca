import QtQuick
import Sorvani.App

// Filter chips: items of {value, label}; a click reports its value, also
// when it is the selected one. The colours are the desktop's unless a
// presentation gives its own.
ListView {
    id: filters
    property var items: []
    property var selected
    property color chipColor: AppTheme.desktopField
    property color selectedColor: AppTheme.desktopChipSelected
    property color selectedTextColor: AppTheme.desktopChipSelectedText
    property real sideMargin: 12
    property real chipHeight: 32
    property real fontSize: 13.5
    signal changed(var value)
    orientation: ListView.Horizontal
    implicitHeight: chipHeight + 8
    spacing: 8
    leftMargin: sideMargin
    rightMargin: sideMargin
    model: items
    delegate: Rectangle {
        required property var modelData
        readonly property bool isSelected: modelData.value === filters.selected
        objectName: "filter-chip-" + modelData.value
        height: filters.chipHeight
        width: chipText.implicitWidth + 28
        radius: height / 2
        color: isSelected ? filters.selectedColor : filters.chipColor
        Behavior on color { ColorAnimation { duration: 200 } }
        Text {
            textFormat: Text.PlainText
            id: chipText
            anchors.centerIn: parent
            text: modelData.label
            font.pixelSize: filters.fontSize * AppTheme.textScale
            font.weight: parent.isSelected ? Font.DemiBold : Font.Normal
            color: parent.isSelected ? filters.selectedTextColor : AppTheme.onSurfaceVariant
        }
        TapHandler { onTapped: filters.changed(modelData.value) }
        Accessible.role: Accessible.RadioButton
        Accessible.name: modelData.label
        Accessible.checkable: true
        Accessible.checked: isSelected
        Accessible.onPressAction: filters.changed(modelData.value)
    }
}
