import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// One button of the mobile viewer's action row: a white glyph with its
// label as tooltip, dimmed while it cannot be used.
Item {
    id: action
    property string glyph
    property string label
    property color glyphColor: "white"
    property bool enabledState: true
    signal activated()
    height: 44
    Accessible.role: Accessible.Button
    Accessible.name: label

    function pop() { popping.restart() }

    ThemeGlyph {
        id: icon
        anchors.centerIn: parent
        text: action.glyph
        pixelSize: 24
        color: action.glyphColor
        opacity: action.enabledState ? 1 : 0.38
        Behavior on color { ColorAnimation { duration: 200 } }
    }
    SequentialAnimation {
        id: popping
        NumberAnimation { target: icon; property: "scale"; from: 1; to: 1.45; duration: 168; easing.type: Easing.OutCubic }
        NumberAnimation { target: icon; property: "scale"; to: 0.9; duration: 126; easing.type: Easing.InOutCubic }
        NumberAnimation { target: icon; property: "scale"; to: 1; duration: 126; easing.type: Easing.OutCubic }
    }
    TapHandler { enabled: action.enabledState; onTapped: action.activated() }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && action.label !== ""
    ToolTip.text: action.label
}
