import QtQuick
import Sorvani.App

// The dark backdrop of a call: slow colour blobs drifting over 12 s, or a
// still gradient when animations are off; a shade at the top keeps the top
// bar legible.
Rectangle {
    id: backdrop
    readonly property color dark: "#0B0F14"
    color: dark
    clip: true

    component Blob: Rectangle {
        id: blob
        property real phase
        property point from
        property point to
        property real driftFrom: 0
        property real progress: 0
        width: 0.9 * Math.max(backdrop.width, backdrop.height)
        height: width
        radius: width / 2
        opacity: 0.55
        x: from.x + (to.x - from.x) * progress
        y: from.y + (to.y - from.y) * progress
        SequentialAnimation on progress {
            running: CallLayoutKit.animate
            loops: Animation.Infinite
            PauseAnimation { duration: blob.phase * 1000 }
            NumberAnimation { from: 0; to: 1; duration: 6000; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1; to: 0; duration: 6000; easing.type: Easing.InOutQuad }
        }
    }

    Item {
        anchors.fill: parent
        visible: CallLayoutKit.animate
        Blob {
            phase: 0
            from: Qt.point(-0.4 * backdrop.width, -0.1 * backdrop.height)
            to: Qt.point(-0.2 * backdrop.width, 0.05 * backdrop.height)
            gradient: Gradient { GradientStop { position: 0; color: "#5E7A1F" } GradientStop { position: 1; color: "transparent" } }
        }
        Blob {
            phase: 4
            from: Qt.point(0.45 * backdrop.width, -0.3 * backdrop.height)
            to: Qt.point(0.3 * backdrop.width, -0.15 * backdrop.height)
            gradient: Gradient { GradientStop { position: 0; color: "#146B67" } GradientStop { position: 1; color: "transparent" } }
        }
        Blob {
            phase: 8
            from: Qt.point(0.05 * backdrop.width, 0.55 * backdrop.height)
            to: Qt.point(-0.05 * backdrop.width, 0.45 * backdrop.height)
            gradient: Gradient { GradientStop { position: 0; color: "#1D3F7A" } GradientStop { position: 1; color: "transparent" } }
        }
    }
    Rectangle {
        objectName: "call-backdrop-still"
        anchors.fill: parent
        visible: !CallLayoutKit.animate
        gradient: Gradient {
            GradientStop { position: 0; color: "#1B2A22" }
            GradientStop { position: 0.45; color: "#13263A" }
            GradientStop { position: 1; color: backdrop.dark }
        }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 140
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.67) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
}
