import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The note editor in the right pane: the tools, then one view per block of
// the note: text fields with their list marks and to-do boxes, pictures and
// voice clips. A received note is read-only and may offer "收藏".
Rectangle {
    id: page
    objectName: "note-editor"
    required property NoteEditorModel model
    color: AppTheme.desktopPanel

    Shortcut { sequence: "Ctrl+B"; enabled: !page.model.readOnly; onActivated: page.boldNow() }
    Shortcut { sequence: "Ctrl+Z"; enabled: !page.model.readOnly && page.model.canUndo; onActivated: page.model.undo() }
    Shortcut { sequence: "Ctrl+Shift+Z"; enabled: !page.model.readOnly && page.model.canRedo; onActivated: page.model.redo() }
    Shortcut { sequence: "Ctrl+S"; enabled: !page.model.readOnly; onActivated: page.model.saveNow() }

    // The field of the current block, for the bold tool's selection.
    property var currentField: null
    function boldNow() {
        const field = page.currentField
        page.model.bold(field ? field.selectionStart : 0, field ? field.selectionEnd : 0)
    }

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
                tip: page.model.recording ? L10n.t("正在录音") : L10n.t("录音")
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

    ListView {
        id: blocks
        objectName: "note-blocks"
        anchors { top: header.bottom; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
        width: Math.min(760, parent.width)
        topMargin: 16
        bottomMargin: 40
        clip: true
        spacing: 6
        model: page.model
        // A tap below the blocks puts the caret at the end of the last text.
        footer: Item {
            width: blocks.width
            height: Math.max(80, blocks.height - blocks.contentHeight)
            TapHandler {
                enabled: !page.model.readOnly
                onTapped: {
                    for (let i = blocks.count - 1; i >= 0; --i) {
                        const cell = blocks.itemAtIndex(i)
                        if (cell && cell.field) { cell.field.forceActiveFocus(); cell.field.cursorPosition = cell.field.length; return }
                    }
                }
            }
        }
        delegate: Item {
            id: cell
            required property int index
            required property var model
            readonly property bool isText: ["p", "ul", "ol", "todo"].includes(cell.model.type)
            property var field: isText && textLoader.item ? textLoader.item.field : null
            objectName: "note-block-" + cell.index
            width: ListView.view.width - 48
            x: 24
            height: isText ? textLoader.height : (cell.model.type === "img" ? picture.height : voice.height)

            Loader {
                id: textLoader
                active: cell.isText
                width: parent.width
                sourceComponent: Row {
                    id: textRow
                    property alias field: edit
                    spacing: 6
                    Text {
                        id: mark
                        visible: cell.model.type !== "p"
                        width: visible ? 26 : 0
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignRight
                        text: cell.model.type === "ul" ? "•" : cell.model.type === "ol" ? cell.model.number + "."
                              : cell.model.done ? "☑" : "☐"
                        font.pixelSize: 17 * AppTheme.textScale
                        color: cell.model.type === "todo" && cell.model.done ? AppTheme.outline : AppTheme.onSurface
                        TapHandler {
                            enabled: cell.model.type === "todo" && !page.model.readOnly
                            onTapped: page.model.toggleDone(cell.index)
                        }
                    }
                    TextEdit {
                        id: edit
                        objectName: "note-field-" + cell.index
                        width: cell.width - mark.width - 6
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        readOnly: page.model.readOnly
                        selectByMouse: true
                        font.pixelSize: 17 * AppTheme.textScale
                        color: AppTheme.onSurface
                        selectionColor: AppTheme.primary
                        // Set once: typing keeps the field's own text between rebuilds.
                        Component.onCompleted: text = cell.model.field
                        onTextChanged: if (activeFocus) page.model.edited(cell.index, text, cursorPosition)
                        // Neither the caret nor a selection reaches before the marker.
                        onCursorPositionChanged: if (cursorPosition < 1 && length > 0 && selectionStart === selectionEnd) cursorPosition = 1
                        onActiveFocusChanged: if (activeFocus) { page.currentField = edit; page.model.focused(cell.index) }
                        NoteBoldHighlighter {
                            document: edit.textDocument
                            spans: cell.model.bold
                            done: cell.model.done && !page.model.readOnly
                            doneColor: AppTheme.outline
                        }
                        Text {
                            objectName: "note-hint"
                            visible: cell.index === 0 && page.model.showHint
                            textFormat: Text.PlainText
                            text: L10n.t("记录文字、图片或录音，内容将自动保存")
                            font: edit.font
                            color: AppTheme.onSurfaceVariant
                            opacity: 0.7
                        }
                    }
                }
            }
            Rectangle {
                id: picture
                visible: cell.model.type === "img"
                width: Math.min(cell.width, 480)
                height: visible ? width / cell.model.aspect : 0
                radius: 8
                clip: true
                color: AppTheme.desktopField
                Image {
                    anchors.fill: parent
                    visible: cell.model.thumb !== ""
                    source: cell.model.thumb
                    fillMode: Image.PreserveAspectCrop
                }
                TextButton {
                    objectName: "note-remove-picture-" + cell.index
                    visible: !page.model.readOnly
                    anchors { right: parent.right; top: parent.top; margins: 6 }
                    text: L10n.t("删除")
                    onClicked: page.model.removeBlock(cell.index)
                }
            }
            Row {
                id: voice
                visible: cell.model.type === "audio"
                height: visible ? 44 : 0
                spacing: 8
                Rectangle {
                    id: clipButton
                    objectName: "note-clip-" + cell.index
                    readonly property bool current: cell.model.clip !== "" && page.model.playingClip === cell.model.clip
                    width: 180
                    height: 44
                    radius: 10
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                    Text {
                        anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                        textFormat: Text.PlainText
                        text: (clipButton.current ? (page.model.clipLoading ? "…" : "❚❚") : "▶") + "  " + cell.model.length
                        font.pixelSize: 15 * AppTheme.textScale
                        color: AppTheme.onSurface
                    }
                    TapHandler { onTapped: page.model.toggleVoice(cell.index) }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.t("语音") + " " + cell.model.length
                    Accessible.onPressAction: page.model.toggleVoice(cell.index)
                }
                TextButton {
                    objectName: "note-remove-voice-" + cell.index
                    visible: !page.model.readOnly
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.t("删除")
                    onClicked: page.model.removeBlock(cell.index)
                }
            }
        }
    }
    Connections {
        target: page.model
        function onFocusRequested(block, position) {
            Qt.callLater(() => {
                // A block just made has no cell until the view lays out.
                blocks.forceLayout()
                const cell = blocks.itemAtIndex(block)
                if (!cell || !cell.field) return
                cell.field.forceActiveFocus()
                cell.field.cursorPosition = Math.min(position, cell.field.length)
            })
        }
    }

    component Tool: ChatIconButton {
        property bool shown: true
        property string glyph
        visible: shown
        text: glyph
        checkable: false
    }
}
