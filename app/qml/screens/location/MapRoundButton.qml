import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A round raised button that floats on a map: an icon of 22 px and a tooltip.
Rectangle {
    id: button
    property string icon
    property string tooltip
    signal pressed()
    width: 44
    height: 44
    radius: 22
    color: hover.hovered ? Qt.darker(AppTheme.surface, 1.05) : AppTheme.surface
    border.width: 1
    border.color: Qt.rgba(0, 0, 0, 0.12)

    // Elevation 2: a soft shadow just under the button.
    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        radius: parent.radius
        color: Qt.rgba(0, 0, 0, 0.18)
    }
    Text {
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: button.icon
        font.pixelSize: 22
        color: AppTheme.onSurface
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: button.pressed() }
    Accessible.role: Accessible.Button
    Accessible.name: button.tooltip
    Accessible.onPressAction: button.pressed()
    ToolTip.visible: hover.hovered
    ToolTip.text: button.tooltip
}
