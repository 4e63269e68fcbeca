import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The desktop's note editor in the right pane: the tools, then the blocks.
// A received note is read-only and may offer "收藏". The tools never take
// the focus: the field keeps its caret and its selection for them.
Rectangle {
    id: page
    objectName: "note-editor"
    required property NoteEditorModel model
    color: AppTheme.desktopPanel

    Shortcut { sequence: "Ctrl+B"; enabled: !page.model.readOnly; onActivated: page.boldNow() }
    Shortcut { sequence: "Ctrl+Z"; enabled: !page.model.readOnly && page.model.canUndo; onActivated: page.model.undo() }
    Shortcut { sequence: "Ctrl+Shift+Z"; enabled: !page.model.readOnly && page.model.canRedo; onActivated: page.model.redo() }
    Shortcut { sequence: "Ctrl+S"; enabled: !page.model.readOnly; onActivated: page.model.saveNow() }

    function boldNow() { blocks.boldNow() }

    PanelHeader {
        id: header
        width: parent.width
        implicitHeight: 56
        title: L10n.t("笔记")
        actions: Row {
            spacing: 2
            Tool { objectName: "note-tool-bold"; shown: !page.model.readOnly; glyph: "B"; tip: L10n.t("加粗"); checked: page.model.pendingBold; onClicked: page.boldNow() }
            Tool { objectName: "note-tool-ol"; shown: !page.model.readOnly; glyph: "1."; tip: L10n.t("有序列表"); checked: page.model.currentType === "ol"; onClicked: page.model.setType("ol") }
            Tool { objectName: "note-tool-ul"; shown: !page.model.readOnly; glyph: "•"; tip: L10n.t("无序列表"); checked: page.model.currentType === "ul"; onClicked: page.model.setType("ul") }
            Tool { objectName: "note-tool-todo"; shown: !page.model.readOnly; glyph: "☐"; tip: L10n.t("待办"); checked: page.model.currentType === "todo"; onClicked: page.model.setType("todo") }
            Tool { objectName: "note-tool-image"; shown: !page.model.readOnly; glyph: "🖼"; tip: L10n.t("插入图片"); onClicked: page.model.insertImage() }
            Tool {
                objectName: "note-tool-record"
                shown: page.model.canRecord
                glyph: page.model.recording ? "■ " + page.model.recordingTime : "🎙"
                glyphColor: page.model.recording ? AppTheme.error : AppTheme.onSurfaceVariant
                tip: page.model.recording ? L10n.t("结束录音") : L10n.t("录音")
                checked: page.model.recording
                onClicked: page.model.toggleRecording()
            }
            Tool { objectName: "note-tool-undo"; shown: !page.model.readOnly; glyph: "↶"; tip: L10n.t("撤销"); enabled: page.model.canUndo; onClicked: page.model.undo() }
            Tool { objectName: "note-tool-redo"; shown: !page.model.readOnly; glyph: "↷"; tip: L10n.t("重做"); enabled: page.model.canRedo; onClicked: page.model.redo() }
            Tool {
                id: more
                objectName: "note-tool-more"
                shown: !page.model.readOnly
                glyph: "⋯"
                tip: L10n.t("更多")
                onClicked: {
                    const at = more.mapToItem(null, 0, more.height)
                    const menu = WindowUi.openMenu(at.x, at.y, page.model.moreEntries())
                    if (menu) menu.chosen.connect(page.model.chooseMore)
                }
            }
            TextButton {
                objectName: "note-favorite"
                visible: page.model.canFavorite
                text: L10n.t("收藏")
                onClicked: page.model.favorite()
            }
        }
    }

    // While a clip records: how to end it.
    Rectangle {
        id: recordingStrip
        objectName: "note-recording-strip"
        visible: page.model.recording
        anchors { top: header.bottom; left: parent.left; right: parent.right }
        height: visible ? 36 : 0
        color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.1)
        Text {
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 24; rightMargin: 24 }
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: L10n.t("正在录音，再点一下结束")
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.error
        }
    }

    NoteBlockList {
        id: blocks
        editor: page.model
        anchors { top: recordingStrip.bottom; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
        width: Math.min(760, parent.width)
    }

    component Tool: ChatIconButton {
        property bool shown: true
        property string glyph
        visible: shown
        text: glyph
        checkable: false
        focusPolicy: Qt.NoFocus
    }
}
