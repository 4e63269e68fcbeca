import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A glyph button of the pane's header and bars, with its tooltip; only its
// hover and its checked state are drawn behind it.
ToolButton {
    id: button
    property string tip
    property color glyphColor: AppTheme.onSurfaceVariant
    font.pixelSize: 16
    ToolTip.visible: hovered && tip !== ""
    ToolTip.text: tip
    // The glyph says nothing to a screen reader; the tooltip does.
    Accessible.name: tip !== "" ? tip : text
    contentItem: Item {
        implicitWidth: glyph.implicitWidth
        implicitHeight: glyph.implicitHeight
        ThemeGlyph {
            id: glyph
            anchors.centerIn: parent
            text: button.text
            pixelSize: button.font.pixelSize
            color: button.glyphColor
        }
    }
    background: Rectangle {
        implicitWidth: 36
        implicitHeight: 36
        radius: 8
        color: button.checked || button.hovered ? AppTheme.desktopHover : "transparent"
    }
}
