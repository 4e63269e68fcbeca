import QtQuick
import Sorvani.App

// The round selection mark of multi-select lists.
Rectangle {
    property bool selected: false
    objectName: "round-check"
    width: 22
    height: 22
    radius: 11
    color: selected ? AppTheme.onSurface : "transparent"
    border.width: selected ? 0 : 1.2
    border.color: AppTheme.outline
    Text {
        anchors.centerIn: parent
        visible: parent.selected
        textFormat: Text.PlainText
        text: "✓"
        font.pixelSize: 15
        font.bold: true
        color: AppTheme.surface
    }
}
