import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The pinned messages of a conversation, one at a time: a click jumps to
// the shown pin and moves on to the next.
Rectangle {
    id: bar
    objectName: "pinned-bar"
    required property PinnedBarModel model
    implicitHeight: 50
    color: AppTheme.desktopPanel
    Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: AppTheme.desktopBorder }
    TapHandler { onTapped: bar.model.click() }
    Accessible.role: Accessible.Button
    Accessible.name: bar.model.title + ", " + bar.model.line
    Accessible.onPressAction: bar.model.click()

    Column {
        id: ticks
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        // 1 px above and below each tick.
        spacing: 2
        topPadding: 1
        bottomPadding: 1
        Repeater {
            model: bar.model.ticks
            delegate: Rectangle {
                required property var modelData
                width: 3
                height: modelData.height
                radius: 2
                color: modelData.marked ? AppTheme.primary : Qt.rgba(AppTheme.outlineVariant.r, AppTheme.outlineVariant.g,
                                                                     AppTheme.outlineVariant.b, AppTheme.dark ? 0.4 : 0.7)
            }
        }
    }
    Text {
        textFormat: Text.PlainText
        id: pin
        anchors { left: ticks.right; leftMargin: 12; verticalCenter: parent.verticalCenter }
        // A hidden bar lays out no colour glyph.
        text: visible ? "📌" : ""
        font.pixelSize: 16
        color: AppTheme.outline
    }
    Column {
        anchors { left: pin.right; leftMargin: 10; right: buttons.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
        Text {
            textFormat: Text.PlainText
            objectName: "pinned-title"
            text: bar.model.title
            font.pixelSize: 12 * AppTheme.textScale
            font.weight: Font.DemiBold
            color: AppTheme.primary
        }
        EmojiLine {
            objectName: "pinned-line"
            width: parent.width
            fullText: bar.model.line
            font.pixelSize: 13.5 * AppTheme.textScale
            color: AppTheme.onSurface
        }
    }
    Row {
        id: buttons
        anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
        ChatIconButton {
            objectName: "pinned-unpin"
            visible: bar.model.canUnpin
            text: "✕"
            font.pixelSize: 15
            tip: L10n.t("取消置顶")
            onClicked: bar.model.unpinShown()
        }
        ChatIconButton {
            id: all
            objectName: "pinned-all"
            visible: bar.model.hasAll
            text: "☰"
            font.pixelSize: 15
            tip: L10n.t("全部")
            onClicked: {
                const at = all.mapToItem(null, 0, all.height)
                const menu = WindowUi.openMenu(at.x, at.y, bar.model.menuEntries)
                if (menu) menu.chosen.connect(bar.model.choose)
            }
        }
    }
}
