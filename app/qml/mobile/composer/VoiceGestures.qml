import QtQuick
import Sorvani.App

// Hands the pointer's press, moves and release to the hold-to-talk rules,
// heights in the frame's coordinates.
MouseArea {
    id: area
    required property HoldToTalk talk
    required property Item frame
    property bool onBar: false
    preventStealing: true
    function heightOf(mouse) { return area.mapToItem(area.frame, mouse.x, mouse.y).y }
    onPressed: mouse => area.talk.pressDown(heightOf(mouse))
    onPositionChanged: mouse => area.talk.move(heightOf(mouse))
    onReleased: area.talk.pressUp(area.onBar)
    onCanceled: area.talk.pressCancel()
}
