import QtQuick
import Sorvani.App

// A settings card of one centred action in the error colour (signing out).
SettingsGroup {
    id: card
    property string label: ""
    signal tapped()
    Item {
        property bool divided: false
        property bool shown: true
        objectName: "settings-action"
        width: parent.width
        height: 54
        Accessible.role: Accessible.Button
        Accessible.name: card.label
        Accessible.onPressAction: card.tapped()
        Rectangle { anchors.fill: parent; color: tap.pressed ? AppTheme.desktopHover : "transparent" }
        TapHandler { id: tap; onTapped: card.tapped() }
        Text {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: card.label
            font.pixelSize: 15 * AppTheme.textScale
            color: AppTheme.error
        }
    }
}
