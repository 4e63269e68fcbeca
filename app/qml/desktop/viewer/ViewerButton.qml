import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A white glyph button of the media viewer with its tooltip; filled buttons
// (the arrows) sit on a round wash.
ToolButton {
    id: button
    property string tip
    property bool filled: false
    property int glyphSize: 20
    ToolTip.visible: hovered && tip !== ""
    ToolTip.text: tip
    // The glyph says nothing to a screen reader; the tooltip does.
    Accessible.name: tip !== "" ? tip : text
    contentItem: Item {
        ThemeGlyph {
            anchors.centerIn: parent
            text: button.text
            pixelSize: button.glyphSize
            color: "white"
        }
    }
    background: Rectangle {
        implicitWidth: button.filled ? 48 : 36
        implicitHeight: implicitWidth
        radius: button.filled ? width / 2 : 8
        color: button.filled ? Qt.rgba(1, 1, 1, button.hovered ? 0.2 : 0.12)
                             : (button.hovered ? Qt.rgba(1, 1, 1, 0.12) : "transparent")
    }
}
