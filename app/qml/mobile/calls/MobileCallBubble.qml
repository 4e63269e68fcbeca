import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's card of a minimised call, over every page: the kind and the
// running time. Dragged within the screen, it rests against the nearer
// side; a tap brings the call page back.
AbstractButton {
    id: bubble
    objectName: "call-bubble"
    property bool video: false
    property string label
    property point at: Qt.point(-1, -1)
    readonly property size screen: Qt.size(parent ? parent.width : 0, parent ? parent.height : 0)
    // It starts at the end of the line: mirrored, on the left.
    readonly property point start: CallLayoutKit.mobileBubbleStart(screen, 0, 0)
    readonly property point shown: at.x >= 0 ? CallLayoutKit.clampMobileBubble(at, screen, 0, 0)
                                 : LayoutMirroring.enabled ? Qt.point(screen.width - width - start.x, start.y) : start

    x: shown.x
    y: shown.y
    width: 76
    height: 80
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: L10n.t("返回通话")
    Keys.onReturnPressed: clicked()
    Keys.onSpacePressed: clicked()

    background: Rectangle {
        radius: 16
        color: "white"
        border.color: bubble.visualFocus ? AppTheme.primary : Qt.rgba(0, 0, 0, 0.08)
        border.width: bubble.visualFocus ? 2 : 1
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: 16
            color: Qt.rgba(0, 0, 0, 0.12)
        }
    }
    contentItem: Column {
        topPadding: 12
        spacing: 6
        ThemeGlyph {
            anchors.horizontalCenter: parent.horizontalCenter
            text: bubble.video ? "🎥" : "📞"
            pixelSize: 30
            color: "#2FB457"
        }
        Text {
            objectName: "call-bubble-label"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 68
            horizontalAlignment: Text.AlignHCenter
            text: bubble.label
            textFormat: Text.PlainText
            color: "#2FB457"
            font.pixelSize: 12
            elide: Text.ElideRight
        }
    }
    DragHandler {
        target: null
        property point startedAt
        onActiveChanged: {
            if (active) {
                startedAt = bubble.shown
            } else {
                bubble.at = CallLayoutKit.snapMobileBubble(bubble.shown, bubble.screen, 0, 0)
            }
        }
        onTranslationChanged: if (active) bubble.at = CallLayoutKit.clampMobileBubble(
            Qt.point(startedAt.x + translation.x, startedAt.y + translation.y), bubble.screen, 0, 0)
    }
}
