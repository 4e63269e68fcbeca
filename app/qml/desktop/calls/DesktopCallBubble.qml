import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The pill of a minimised call, over every page: the kind, the running
// time and "返回通话". Dragged anywhere 12 px inside the window; a click
// brings the call page back.
AbstractButton {
    id: bubble
    objectName: "call-bubble"
    property bool video: false
    property string label
    property point at: Qt.point(-1, -1)
    readonly property size window: Qt.size(parent ? parent.width : 0, parent ? parent.height : 0)
    readonly property point shown: CallLayoutKit.clampBubble(at.x < 0 ? CallLayoutKit.bubbleStart(window) : at, window)

    x: shown.x
    y: shown.y
    width: 196
    height: 40
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: L10n.t("返回通话")
    Keys.onReturnPressed: clicked()

    background: Rectangle {
        radius: height / 2
        color: AppTheme.desktopMenu
        border.color: bubble.visualFocus ? AppTheme.primary : AppTheme.desktopBorder
        border.width: bubble.visualFocus ? 2 : 1
    }
    contentItem: Row {
        leftPadding: 14
        rightPadding: 14
        spacing: 8
        ThemeGlyph {
            anchors.verticalCenter: parent.verticalCenter
            text: bubble.video ? "🎥" : "📞"
            pixelSize: 16
            color: AppTheme.primary
        }
        Text {
            objectName: "call-bubble-label"
            anchors.verticalCenter: parent.verticalCenter
            width: 60
            text: bubble.label
            textFormat: Text.PlainText
            color: AppTheme.onSurface
            font.pixelSize: 14
            elide: Text.ElideRight
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: 196 - 28 - 16 - 60 - 16
            horizontalAlignment: Text.AlignRight
            text: L10n.t("返回通话")
            textFormat: Text.PlainText
            color: AppTheme.primary
            font.pixelSize: 13
            elide: Text.ElideRight
        }
    }
    DragHandler {
        id: drag
        target: null
        property point startedAt
        onActiveChanged: if (active) startedAt = bubble.shown
        onTranslationChanged: if (active) bubble.at = CallLayoutKit.clampBubble(
            Qt.point(startedAt.x + translation.x, startedAt.y + translation.y), bubble.window)
    }
}
