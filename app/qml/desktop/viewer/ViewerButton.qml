import QtQuick
import QtQuick.Controls.Basic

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
    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font.pixelSize: button.glyphSize
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: button.filled ? 48 : 36
        implicitHeight: implicitWidth
        radius: button.filled ? width / 2 : 8
        color: button.filled ? Qt.rgba(1, 1, 1, button.hovered ? 0.2 : 0.12)
                             : (button.hovered ? Qt.rgba(1, 1, 1, 0.12) : "transparent")
    }
}
