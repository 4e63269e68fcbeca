import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The large filled button of the mobile empty pages: at least 200 x 58, rounded 18.
Button {
    id: button
    property string tip: ""
    implicitWidth: Math.max(200, contentItem.implicitWidth + 48)
    implicitHeight: 58
    ToolTip.text: tip
    ToolTip.visible: tip !== "" && hovered
    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 17 * AppTheme.textScale
        font.bold: true
        color: AppTheme.onPrimary
    }
    background: Rectangle { radius: 18; color: button.down ? Qt.darker(AppTheme.primary, 1.1) : AppTheme.primary }
}
