import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A round call button (a pill 1.5 x as wide for hang-up) with its glyph at
// 0.46 of the size; the label is its tooltip and its accessible name, and
// an optional caption stands under it. Active: light ground, dark glyph.
// Disabled: ground at 40 %, glyph at 50 %. Ink colours the glyph, and the
// caption unless it has a colour of its own; white over a dark picture.
AbstractButton {
    id: button
    property string glyph
    property string label
    property real size: 48
    property bool wide: false
    property bool activeLook: false
    property color tint: "transparent"
    property bool showCaption: false
    property color ink: "white"
    property color captionInk: ink

    implicitWidth: Math.max(disc.width, caption.visible ? caption.implicitWidth : 0)
    implicitHeight: disc.height + (caption.visible ? caption.implicitHeight + 8 : 0)
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.checked: activeLook
    ToolTip.visible: hovered && !showCaption
    ToolTip.delay: 400
    ToolTip.text: label
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    contentItem: Item {}
    background: Item {
        Rectangle {
            id: disc
            anchors.horizontalCenter: parent.horizontalCenter
            width: button.wide ? 1.5 * button.size : button.size
            height: button.size
            radius: height / 2
            opacity: button.enabled ? 1 : 0.4
            color: button.tint.a > 0 ? button.tint
                 : button.activeLook ? Qt.rgba(1, 1, 1, 0.92)
                 : Qt.rgba(1, 1, 1, button.hovered ? 0.24 : 0.16)
            border.width: button.visualFocus ? 2 : 0
            border.color: "white"
        }
        ThemeGlyph {
            anchors.centerIn: disc
            text: button.glyph
            pixelSize: 0.46 * button.size
            color: button.activeLook && button.tint.a === 0 ? "#111418" : button.ink
            opacity: button.enabled ? 1 : 0.5
        }
        ShadowedText {
            id: caption
            visible: button.showCaption
            anchors { top: disc.bottom; topMargin: 8; horizontalCenter: parent.horizontalCenter }
            text: button.label
            textFormat: Text.PlainText
            color: button.captionInk
            font.pixelSize: 13
            shadowed: Qt.colorEqual(button.captionInk, "white")
            shadowColor: Qt.rgba(0, 0, 0, 0.4)
        }
    }
}
