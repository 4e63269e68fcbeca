import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A glyph button of the pane's header and bars, with its tooltip; only its
// hover and its checked state are drawn behind it.
ToolButton {
    id: button
    property string tip
    font.pixelSize: 16
    ToolTip.visible: hovered && tip !== ""
    ToolTip.text: tip
    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font: button.font
        color: AppTheme.onSurfaceVariant
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 36
        implicitHeight: 36
        radius: 8
        color: button.checked || button.hovered ? AppTheme.desktopHover : "transparent"
    }
}
