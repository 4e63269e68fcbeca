import QtQuick
import Sorvani.App

// The peer's avatar in a light ring, with ripples spreading from it while
// the call rings: three moving rings, or two still ones when animations
// are off.
Item {
    id: ringing
    property bool ring: false
    property real avatarRadius: 56
    default property alias content: holder.data
    property real cycle: 0

    implicitWidth: 4.2 * avatarRadius
    implicitHeight: implicitWidth

    NumberAnimation on cycle {
        running: ringing.ring && CallLayoutKit.animate
        from: 0; to: 1; duration: 2400; loops: Animation.Infinite
    }

    Item {
        objectName: "call-ripple"
        anchors.fill: parent
        visible: ringing.ring
        Repeater {
            model: CallLayoutKit.animate ? 3 : 2
            Rectangle {
                required property int index
                readonly property real moved: CallLayoutKit.animate ? (index / 3 + ringing.cycle) % 1 : 0
                readonly property real spread: CallLayoutKit.animate ? 1 - Math.pow(1 - moved, 3) : (index === 0 ? 0.35 : 0.75)
                readonly property real ringRadius: (1.18 + 0.87 * spread) * ringing.avatarRadius
                anchors.centerIn: parent
                width: 2 * ringRadius
                height: width
                radius: ringRadius
                color: "transparent"
                border.color: "white"
                border.width: 1.2
                opacity: CallLayoutKit.animate ? Math.max(0, (1 - moved) * 0.38) : 0.18
            }
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: 2 * ringing.avatarRadius + 6
        height: width
        radius: width / 2
        color: "#C8F06A"
        Item {
            id: holder
            anchors.centerIn: parent
            width: 2 * ringing.avatarRadius
            height: width
        }
    }
}
