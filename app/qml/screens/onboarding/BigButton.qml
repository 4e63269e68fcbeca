import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The large buttons of the onboarding steps: filled, or outlined; a progress
// ring in place of the label while busy.
Button {
    id: button
    property bool outlined: false
    property bool busy: false
    width: parent ? parent.width : implicitWidth
    implicitHeight: 46
    enabled: !busy
    font.pixelSize: 15 * AppTheme.textScale
    font.weight: Font.DemiBold
    contentItem: Item {
        implicitHeight: label.implicitHeight
        Text {
            textFormat: Text.PlainText
            id: label
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            font: button.font
            color: button.outlined ? AppTheme.primary : AppTheme.onPrimary
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: button.busy
            running: button.busy
            width: 18; height: 18
        }
    }
    background: Rectangle {
        radius: 10
        color: button.outlined ? "transparent" : AppTheme.primary
        border.width: button.outlined ? 1 : 0
        border.color: AppTheme.outline
        opacity: button.enabled || button.busy ? (button.hovered ? 0.9 : 1) : 0.4
    }
}
