import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's note editor, a page of the stack: its bar with undo, redo and
// "更多" (a received note: "收藏" when it may be kept), the blocks, and under
// them the pill of tools, "格式" switching it to the formatting tools, with
// the voice button beside it that records while held. No tool takes the
// focus: the field keeps its caret and its selection for them.
Rectangle {
    id: page
    objectName: "mobile-note-editor"
    required property NoteEditorModel model
    signal back()
    color: AppTheme.desktopPanel
    // The pill shows the formatting tools instead of the normal ones.
    property bool formatMode: false

    MobileAppBar {
        id: bar
        width: parent.width
        title: L10n.t("笔记")
        onBack: page.back()
        actions: [
            Tool { objectName: "note-undo"; shown: !page.model.readOnly; glyph: "↶"; tip: L10n.t("撤销"); enabled: page.model.canUndo; onClicked: page.model.undo() },
            Tool { objectName: "note-redo"; shown: !page.model.readOnly; glyph: "↷"; tip: L10n.t("重做"); enabled: page.model.canRedo; onClicked: page.model.redo() },
            Tool { objectName: "note-more"; shown: !page.model.readOnly; glyph: "⋯"; tip: L10n.t("更多"); onClicked: page.model.moreOnSheet() },
            TextButton {
                objectName: "note-favorite"
                visible: page.model.canFavorite
                focusPolicy: Qt.NoFocus
                text: L10n.t("收藏")
                onClicked: page.model.favorite()
            }
        ]
    }

    NoteBlockList {
        id: blocks
        editor: page.model
        anchors { top: bar.bottom; bottom: page.model.readOnly ? parent.bottom : toolbar.top; horizontalCenter: parent.horizontalCenter }
        width: Math.min(760, parent.width)
    }

    Item {
        id: toolbar
        objectName: "note-toolbar"
        visible: !page.model.readOnly
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 10 }
        height: visible ? 48 : 0

        Rectangle {
            id: pill
            anchors { left: parent.left; right: voiceButton.left; rightMargin: 10; top: parent.top; bottom: parent.bottom }
            radius: height / 2
            color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "white"
            border.color: AppTheme.desktopBorder
            Flickable {
                anchors { fill: parent; leftMargin: 8; rightMargin: 8 }
                clip: true
                contentWidth: tools.implicitWidth
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                Row {
                    id: tools
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Tool { objectName: "note-tool-format"; shown: !page.formatMode; glyph: "Aa"; tip: L10n.t("格式"); onClicked: page.formatMode = true }
                    Tool { objectName: "note-tool-image"; shown: !page.formatMode; glyph: "🖼"; tip: L10n.t("插入图片"); onClicked: page.model.chooseImageSource() }
                    Tool { objectName: "note-tool-plain"; shown: page.formatMode; glyph: LayoutMirroring.enabled ? "›" : "‹"; tip: L10n.t("返回"); onClicked: page.formatMode = false }
                    Tool { objectName: "note-tool-bold"; shown: page.formatMode; glyph: "B"; tip: L10n.t("加粗"); checked: page.model.pendingBold; onClicked: blocks.boldNow() }
                    Tool { objectName: "note-tool-ol"; shown: page.formatMode; glyph: "1."; tip: L10n.t("有序列表"); checked: page.model.currentType === "ol"; onClicked: page.model.setType("ol") }
                    Tool { objectName: "note-tool-ul"; shown: page.formatMode; glyph: "•"; tip: L10n.t("无序列表"); checked: page.model.currentType === "ul"; onClicked: page.model.setType("ul") }
                    Tool { objectName: "note-tool-todo"; shown: page.formatMode; glyph: "☐"; tip: L10n.t("待办"); checked: page.model.currentType === "todo"; onClicked: page.model.setType("todo") }
                }
            }
        }
        // Held, it records; let go (or the press taken away), the clip is added.
        Rectangle {
            id: voiceButton
            objectName: "note-voice"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            width: 48
            height: 48
            radius: 24
            color: page.model.recording ? AppTheme.primary : (AppTheme.dark ? AppTheme.surfaceContainerHigh : "white")
            border.color: page.model.recording ? AppTheme.primary : AppTheme.desktopBorder
            Accessible.role: Accessible.Button
            Accessible.name: L10n.t("按住录音")
            ThemeGlyph {
                anchors.centerIn: parent
                text: "🎙"
                pixelSize: 20
                color: page.model.recording ? "white" : AppTheme.onSurfaceVariant
            }
            // A mouse area: it stays pressed while the finger moves, as a hold to record must.
            MouseArea {
                anchors.fill: parent
                enabled: page.model.canRecord
                onPressedChanged: page.model.holdRecording(pressed)
            }
        }
    }

    // A glyph with its name as tooltip; checked shows it selected.
    component Tool: ChatIconButton {
        property bool shown: true
        property string glyph
        visible: shown
        text: glyph
        checkable: false
        focusPolicy: Qt.NoFocus
    }
}
