import QtQuick
import Sorvani.App

// A tile button: an icon above a one-line label.
Rectangle {
    id: button
    property string icon
    property string label
    signal tapped()
    implicitWidth: 96
    implicitHeight: column.implicitHeight + 24
    radius: 10
    color: AppTheme.desktopField
    clip: true
    Accessible.role: Accessible.Button
    Accessible.name: button.label
    Accessible.onPressAction: button.tapped()
    TapHandler { onTapped: button.tapped() }
    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 8
        spacing: 4
        Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: button.icon; font.pixelSize: 22; color: AppTheme.primary }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: button.label
            elide: Text.ElideRight
            font.pixelSize: 12.5 * AppTheme.textScale
            color: AppTheme.onSurface
        }
    }
}
