import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A glyph button of the pane's header and bars, with its tooltip; only its
// hover and its checked state are drawn behind it. With a drawing named it
// shows that drawn icon instead of the glyph.
ToolButton {
    id: button
    property string tip
    property color glyphColor: AppTheme.onSurfaceVariant
    property string drawing
    property real drawingSize: 22
    font.pixelSize: 16
    ToolTip.visible: hovered && tip !== ""
    ToolTip.text: tip
    // The glyph says nothing to a screen reader; the tooltip does.
    Accessible.name: tip !== "" ? tip : text
    contentItem: Item {
        implicitWidth: picture.drawn ? picture.width : glyph.implicitWidth
        implicitHeight: picture.drawn ? picture.height : glyph.implicitHeight
        DrawnIcon {
            id: picture
            objectName: button.objectName !== "" ? button.objectName + "-icon" : ""
            anchors.centerIn: parent
            visible: drawn
            width: button.drawingSize
            height: button.drawingSize
            name: button.drawing
            color: button.glyphColor
        }
        ThemeGlyph {
            id: glyph
            anchors.centerIn: parent
            visible: !picture.drawn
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
