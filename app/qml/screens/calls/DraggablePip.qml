import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A picture over the whole area it lies in, at first in the top corner at
// the end of the line (the left one right to left), dragged by the pointer,
// kept inside the margins and laid against the nearer side when let go; a
// click runs tapped. Its place lasts as long as the page.
Item {
    id: area
    property size pictureSize: Qt.size(240, 135)
    property real initialTop: 0
    property real minTop: 0
    property real margin: 12
    property string tip
    default property alias content: picture.data
    readonly property Item pictureItem: picture
    property point at: Qt.point(-1, -1)
    signal tapped()

    function place() {
        const end = LayoutMirroring.enabled ? margin : width - pictureSize.width - margin
        const start = at.x < 0 ? Qt.point(end, initialTop) : at
        return CallLayoutKit.clampPip(start, pictureSize, Qt.size(width, height), minTop, margin)
    }

    Rectangle {
        id: picture
        objectName: "call-pip"
        readonly property point shown: area.place()
        x: shown.x
        y: shown.y
        width: area.pictureSize.width
        height: area.pictureSize.height
        radius: 12
        clip: true
        color: "black"
        Behavior on x { enabled: !drag.active; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on y { enabled: !drag.active; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Accessible.role: Accessible.Button
        Accessible.name: area.tip
        activeFocusOnTab: true
        Keys.onSpacePressed: area.tapped()
        Keys.onReturnPressed: area.tapped()

        MouseArea {
            id: drag
            property point pressedAt
            property point startedAt
            property bool active: false
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onPressed: mouse => {
                pressedAt = mapToItem(area, mouse.x, mouse.y)
                startedAt = picture.shown
            }
            onPositionChanged: mouse => {
                if (!pressed) return
                const now = mapToItem(area, mouse.x, mouse.y)
                const moved = Qt.point(now.x - pressedAt.x, now.y - pressedAt.y)
                if (!active && Math.abs(moved.x) + Math.abs(moved.y) < 4) return
                active = true
                area.at = CallLayoutKit.clampPip(Qt.point(startedAt.x + moved.x, startedAt.y + moved.y),
                                                 area.pictureSize, Qt.size(area.width, area.height),
                                                 area.minTop, area.margin)
            }
            onReleased: {
                if (active) {
                    area.at = CallLayoutKit.snapPip(area.at, area.pictureSize, Qt.size(area.width, area.height),
                                                    area.minTop, area.margin)
                    active = false
                } else {
                    area.tapped()
                }
            }
            ToolTip.visible: containsMouse && !pressed && area.tip !== ""
            ToolTip.delay: 600
            ToolTip.text: area.tip
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: picture.activeFocus ? 2 : 0
            border.color: "white"
            z: 2
        }
    }
}
