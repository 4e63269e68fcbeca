import QtQuick
import Sorvani.App

// A 36-pixel round button on translucent white; it dims while pressed.
Rectangle {
    id: button
    property string glyph
    property string label
    signal tapped()
    width: 36
    height: 36
    radius: 18
    color: Qt.rgba(1, 1, 1, 0.2)
    opacity: press.pressed ? 0.4 : 1
    Behavior on opacity { enabled: !press.pressed; NumberAnimation { duration: 150 } }
    Accessible.role: Accessible.Button
    Accessible.name: label
    ThemeGlyph { anchors.centerIn: parent; text: button.glyph; pixelSize: 20; color: "white" }
    TapHandler { id: press; onTapped: button.tapped() }
}
