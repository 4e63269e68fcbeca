import QtQuick
import Sorvani.App

// The call's status in a pill: a lime dot that pulses while active, and
// for a text ending in an ellipsis, dots that type in place of it.
Rectangle {
    id: chip
    property string text
    property bool active: false
    readonly property bool animating: active && CallLayoutKit.animate
    readonly property string trimmed: text.endsWith("…") ? text.slice(0, -1)
                                    : text.endsWith("...") ? text.slice(0, -3) : text
    readonly property bool typing: animating && trimmed !== text
    property real typed: 0

    implicitWidth: line.implicitWidth + 28
    implicitHeight: 32
    radius: height / 2
    color: Qt.rgba(0.78, 0.94, 0.42, 0.10)
    border.color: Qt.rgba(0.78, 0.94, 0.42, 0.30)

    NumberAnimation on typed {
        running: chip.typing
        from: 0; to: 1; duration: 1200; loops: Animation.Infinite
    }

    Row {
        id: line
        anchors.centerIn: parent
        spacing: 7
        Rectangle {
            objectName: "call-status-dot"
            anchors.verticalCenter: parent.verticalCenter
            width: 6; height: 6; radius: 3
            color: "#C8F06A"
            SequentialAnimation on opacity {
                running: chip.animating
                loops: Animation.Infinite
                NumberAnimation { from: 1; to: 0.25; duration: 900 }
                NumberAnimation { from: 0.25; to: 1; duration: 900 }
                onRunningChanged: if (!running) parent.opacity = 1
            }
        }
        Row {
            Text {
                objectName: "call-status"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                text: chip.typing ? chip.trimmed : chip.text
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.9)
                font.pixelSize: 14
                elide: Text.ElideRight
            }
            Row {
                objectName: "call-status-dots"
                visible: chip.typing
                Repeater {
                    model: 3
                    Text {
                        required property int index
                        text: "."
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.9)
                        font.pixelSize: 14
                        opacity: index < Math.min(3, Math.floor(4 * chip.typed)) ? 1 : 0
                    }
                }
            }
        }
    }
}
