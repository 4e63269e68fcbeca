import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The round forward button beside a bubble that can go on as it is.
Rectangle {
    id: button
    objectName: "forward-side"
    signal tapped()
    width: 34
    height: 34
    radius: 17
    color: AppTheme.dark ? Qt.rgba(1, 1, 1, 0.2) : Qt.rgba(0, 0, 0, 0.2)
    Text {
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: "↪"
        font.pixelSize: 18
        color: "white"
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.text: L10n.t("转发")
    TapHandler { onTapped: button.tapped() }
    Accessible.role: Accessible.Button
    Accessible.name: L10n.t("转发")
    Accessible.onPressAction: button.tapped()
}
