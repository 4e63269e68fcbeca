import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The round camera-flip chip over a video: 44 px large, 30 px small. Without
// an action it is dimmed and does nothing.
AbstractButton {
    id: chip
    property bool large: false
    property bool active: true
    readonly property real side: large ? 44 : 30

    width: side
    height: side
    enabled: active
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: L10n.t("切换")
    ToolTip.visible: hovered
    ToolTip.delay: 400
    ToolTip.text: L10n.t("切换")
    Keys.onReturnPressed: if (enabled) clicked()

    contentItem: Item {}
    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(0, 0, 0, chip.large ? 0.38 : 0.45)
        border.width: chip.visualFocus ? 2 : 0
        border.color: "white"
        ThemeGlyph {
            anchors.centerIn: parent
            text: "⟲"
            pixelSize: chip.large ? 22 : 18
            color: Qt.rgba(1, 1, 1, chip.active ? 1 : 0.4)
        }
    }
}
