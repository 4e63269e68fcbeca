import QtQuick
import QtQuick.Layouts
import Sorvani.App

// Over a moments page: the bar that grows out to the left of a tile's
// actions button with like, comment and more ("举报", "删除"). Choosing, or
// a tap anywhere else, closes it first.
Item {
    id: layer
    required property MomentTilesModel tiles
    objectName: "moment-action-bar"
    visible: false
    property string key
    property string likeLabel
    // The bar's end: 6 before the button; its room: the button's start less 14.
    property real endX: 0
    property real room: 0
    property real centreY: 0
    // How far it has grown, 0 to 1.
    property real shown: 0

    function openAt(button, key, likeLabel) {
        const at = button.mapToItem(layer, 0, 0)
        layer.key = key
        layer.likeLabel = likeLabel
        endX = at.x - 6
        room = Math.max(0, Math.min(at.x - 14, layer.width))
        centreY = at.y + button.height / 2
        visible = true
        // Still on a screen nobody watches.
        if (CallLayoutKit.animate) grow.restart()
        else shown = 1
    }
    function close() {
        visible = false
        shown = 0
    }

    MouseArea {
        objectName: "moment-action-barrier"
        anchors.fill: parent
        onPressed: layer.close()
        Accessible.role: Accessible.Button
        Accessible.name: L10n.t("关闭")
        Accessible.onPressAction: layer.close()
    }

    component BarItem: Item {
        id: item
        property string label
        property string glyph
        signal chosen()
        implicitWidth: itemRow.implicitWidth + 28
        implicitHeight: 40
        Layout.fillHeight: true
        Row {
            id: itemRow
            anchors.centerIn: parent
            spacing: 4
            Text { textFormat: Text.PlainText; text: item.glyph; font.pixelSize: 14; color: "white"; anchors.verticalCenter: parent.verticalCenter }
            Text { textFormat: Text.PlainText; text: item.label; font.pixelSize: 14 * AppTheme.textScale; color: "white"; anchors.verticalCenter: parent.verticalCenter }
        }
        TapHandler { onTapped: item.chosen() }
        Accessible.role: Accessible.Button
        Accessible.name: item.label
        Accessible.onPressAction: item.chosen()
    }
    component Separator: Rectangle { implicitWidth: 1; Layout.preferredHeight: 20; color: "#33FFFFFF" }

    Rectangle {
        id: bar
        readonly property real fullWidth: Math.min(items.implicitWidth, layer.room)
        x: layer.endX - width
        y: layer.centreY - height / 2
        height: 40
        width: fullWidth * layer.shown
        opacity: layer.shown
        radius: 6
        clip: true
        color: AppTheme.dark ? "#3A3A3C" : "#4C4C4C"
        RowLayout {
            id: items
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            spacing: 0
            BarItem {
                objectName: "moment-like"
                glyph: "♡"
                label: layer.likeLabel
                onChosen: { layer.close(); layer.tiles.like(layer.key) }
            }
            Separator {}
            BarItem {
                objectName: "moment-comment"
                glyph: "💬"
                label: L10n.t("评论")
                onChosen: { layer.close(); layer.tiles.comment(layer.key) }
            }
            Separator {}
            BarItem {
                id: more
                objectName: "moment-more"
                glyph: "⋯"
                label: L10n.t("更多")
                onChosen: {
                    const at = more.mapToItem(null, 0, more.height)
                    layer.close()
                    layer.tiles.openMore(layer.key, at)
                }
            }
        }
    }
    // It grows from its end edge while it fades in.
    NumberAnimation { id: grow; target: layer; property: "shown"; from: 0; to: 1; duration: 180; easing.type: Easing.OutCubic }
}
