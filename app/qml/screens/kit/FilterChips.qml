import QtQuick
import Sorvani.App

// Filter chips: items of {value, label}; a click reports its value, also
// when it is the selected one.
ListView {
    id: filters
    property var items: []
    property var selected
    signal changed(var value)
    orientation: ListView.Horizontal
    implicitHeight: 40
    spacing: 8
    leftMargin: 12
    rightMargin: 12
    model: items
    delegate: Rectangle {
        required property var modelData
        readonly property bool isSelected: modelData.value === filters.selected
        height: 32
        width: chipText.implicitWidth + 28
        radius: 16
        color: isSelected ? AppTheme.desktopChipSelected : AppTheme.desktopField
        Behavior on color { ColorAnimation { duration: 200 } }
        Text {
            textFormat: Text.PlainText
            id: chipText
            anchors.centerIn: parent
            text: modelData.label
            font.pixelSize: 13.5 * AppTheme.textScale
            font.weight: parent.isSelected ? Font.DemiBold : Font.Normal
            color: parent.isSelected ? AppTheme.desktopChipSelectedText : AppTheme.onSurfaceVariant
        }
        TapHandler { onTapped: filters.changed(modelData.value) }
        Accessible.role: Accessible.RadioButton
        Accessible.name: modelData.label
        Accessible.checkable: true
        Accessible.checked: isSelected
        Accessible.onPressAction: filters.changed(modelData.value)
    }
}
