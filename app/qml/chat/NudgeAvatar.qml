import QtQuick
import Sorvani.App

// The sender's avatar beside incoming messages: a tap opens the sender, a
// double tap (only when nudging is offered) shakes it and nudges.
Item {
    id: avatar
    objectName: "nudge-avatar"
    default property alias content: holder.data
    property bool canNudge: false
    property string name  // whose avatar, for screen readers
    property real shake: 0
    signal tapped()
    signal nudged()

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    Accessible.role: Accessible.Button
    Accessible.name: avatar.name
    Accessible.onPressAction: avatar.tapped()

    function nudge() {
        if (!canNudge) return
        shaking.restart()
        nudged()
    }

    Item {
        id: holder
        anchors.fill: parent
        transform: Rotation {
            origin.x: avatar.width / 2
            origin.y: avatar.height
            angle: ChatKit.nudgeShakeAngle(avatar.shake) * 180 / Math.PI
        }
    }
    NumberAnimation {
        id: shaking
        target: avatar
        property: "shake"
        from: 0
        to: 1
        duration: 450
        onStopped: avatar.shake = 0
    }
    // Takes the press for itself, so that a tappable region around the
    // avatar does not take the same tap too.
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: avatar.tapped()
        onDoubleTapped: avatar.nudge()
    }
}
