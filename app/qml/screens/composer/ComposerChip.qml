import QtQuick
import Sorvani.App

// A small labelled badge in the composer's field: the burn time or the PIN seal.
Rectangle {
    id: chip
    property string icon
    property string label
    property color iconColor: labelText.color
    signal tapped()

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 26
    radius: 13
    Accessible.role: Accessible.Button
    Accessible.name: chip.label
    Accessible.onPressAction: chip.tapped()
    color: AppTheme.dark ? "transparent" : "white"
    border.width: 0.5
    border.color: AppTheme.dark ? AppTheme.outlineVariant : "#FFD5D8DD"

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 3
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: chip.icon
            font.pixelSize: 10
            color: chip.iconColor
        }
        Text {
            id: labelText
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.Bold
            color: AppTheme.dark ? AppTheme.onSurface : "#FF44474E"
        }
    }
    MouseArea { anchors.fill: parent; onClicked: chip.tapped() }
}
