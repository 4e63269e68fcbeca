import QtQuick
import Sorvani.App

// The blocks of a note, one view each: text fields with their list marks
// and to-do boxes, pictures and voice clips, in a column at most 760 wide.
// Both presentations' editors show it; a tap below the blocks puts the
// caret at the end of the last text.
ListView {
    id: blocks
    objectName: "note-blocks"
    required property NoteEditorModel editor
    // The field of the current block, for the bold tool's selection.
    property var currentField: null
    // A new note's first field took the caret once.
    property bool startFocused: false

    function boldNow() {
        const field = blocks.currentField
        blocks.editor.bold(field ? field.selectionStart : 0, field ? field.selectionEnd : 0)
    }
    function focusEnd() {
        for (let i = blocks.count - 1; i >= 0; --i) {
            blocks.positionViewAtIndex(i, ListView.Contain)
            const cell = blocks.itemAtIndex(i)
            if (cell && cell.field) { cell.field.forceActiveFocus(); cell.field.cursorPosition = cell.field.length; return }
        }
    }
    // The block's field takes the caret there; a block made just now gets
    // its cell first.
    function focusAt(block, position) {
        blocks.forceLayout()
        const cell = blocks.itemAtIndex(block)
        if (!cell || !cell.field) return
        cell.field.forceActiveFocus()
        cell.field.cursorPosition = Math.min(position, cell.field.length)
    }
    // The cell of the field being typed in stays in sight as it moves or
    // grows (its height comes only once its text is laid out).
    function keepInSight(cell) {
        if (cell.y + cell.height > blocks.contentY + blocks.height - 8)
            blocks.contentY = cell.y + cell.height - blocks.height + 8
        else if (cell.y < blocks.contentY)
            blocks.contentY = cell.y - 8
    }

    model: blocks.editor
    topMargin: 16
    bottomMargin: 40
    clip: true
    spacing: 6
    // The room under the blocks, measured once the list laid them out: a
    // height bound to the content height, which holds it, would loop.
    property real fillerHeight: 80
    function fitFiller() {
        const filler = blocks.footerItem
        if (!filler) return
        const content = blocks.contentHeight - filler.height
        blocks.fillerHeight = Math.max(80, blocks.height - blocks.topMargin - blocks.bottomMargin - content)
    }
    onContentHeightChanged: Qt.callLater(blocks.fitFiller)
    onHeightChanged: Qt.callLater(blocks.fitFiller)
    footer: Item {
        objectName: "note-blocks-end"
        width: blocks.width
        height: blocks.fillerHeight
        TapHandler {
            enabled: !blocks.editor.readOnly
            onTapped: blocks.focusEnd()
        }
    }
    delegate: Item {
        id: cell
        required property int index
        required property var model
        readonly property bool isText: ["p", "ul", "ol", "todo"].includes(cell.model.type)
        property var field: isText && textLoader.item ? textLoader.item.field : null
        objectName: "note-block-" + cell.index
        readonly property bool typing: cell.field !== null && cell.field.activeFocus
        onTypingChanged: if (typing) blocks.keepInSight(cell)
        onYChanged: if (typing) blocks.keepInSight(cell)
        onHeightChanged: if (typing) blocks.keepInSight(cell)
        width: ListView.view.width
        height: isText ? textLoader.height : (cell.model.type === "img" ? picture.height : voice.height)

        Loader {
            id: textLoader
            active: cell.isText
            anchors { left: parent.left; right: parent.right; margins: 24 }
            sourceComponent: Row {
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
                    MouseArea {
                        anchors.fill: parent
                        enabled: cell.model.type === "todo" && !blocks.editor.readOnly
                        onClicked: blocks.editor.toggleDone(cell.index)
                    }
                }
                TextEdit {
                    id: edit
                    objectName: "note-field-" + cell.index
                    width: textLoader.width - mark.width - 6
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    readOnly: blocks.editor.readOnly
                    selectByMouse: true
                    font.pixelSize: 17 * AppTheme.textScale
                    color: AppTheme.onSurface
                    selectionColor: AppTheme.primary
                    // Set once: typing keeps the field's own text between rebuilds.
                    Component.onCompleted: {
                        text = cell.model.field
                        if (cell.index === 0 && blocks.editor.focusAtStart && !blocks.startFocused) {
                            blocks.startFocused = true
                            // Once the page that holds the list has taken the keys.
                            Qt.callLater(() => { if (edit) edit.forceActiveFocus() })
                        }
                    }
                    onTextChanged: if (activeFocus) blocks.editor.edited(cell.index, text, cursorPosition)
                    // Neither the caret nor a selection reaches before the marker.
                    onCursorPositionChanged: if (cursorPosition < 1 && length > 0 && selectionStart === selectionEnd) cursorPosition = 1
                    onActiveFocusChanged: if (activeFocus) { blocks.currentField = edit; blocks.editor.focused(cell.index) }
                    NoteBoldHighlighter {
                        document: edit.textDocument
                        spans: cell.model.bold
                        done: cell.model.done && !blocks.editor.readOnly
                        doneColor: AppTheme.outline
                    }
                    Text {
                        objectName: "note-hint"
                        visible: cell.index === 0 && blocks.editor.showHint
                        width: edit.width
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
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
            anchors { left: parent.left; leftMargin: 24 }
            width: Math.min(cell.width - 48, 480)
            height: visible ? width / cell.model.aspect : 0
            radius: 8
            clip: true
            color: AppTheme.desktopField
            objectName: "note-picture-" + cell.index
            Image {
                anchors.fill: parent
                visible: cell.model.thumb !== ""
                source: cell.model.thumb
                fillMode: Image.PreserveAspectCrop
            }
            MouseArea { anchors.fill: parent; onClicked: blocks.editor.openPicture(cell.index) }
            TextButton {
                objectName: "note-remove-picture-" + cell.index
                visible: !blocks.editor.readOnly
                anchors { right: parent.right; top: parent.top; margins: 6 }
                text: L10n.t("删除")
                onClicked: blocks.editor.removeBlock(cell.index)
            }
        }
        Row {
            id: voice
            visible: cell.model.type === "audio"
            anchors { left: parent.left; leftMargin: 24 }
            height: visible ? 44 : 0
            spacing: 8
            Rectangle {
                id: clipButton
                objectName: "note-clip-" + cell.index
                readonly property bool current: cell.model.clip !== "" && blocks.editor.playingClip === cell.model.clip
                width: 180
                height: 44
                radius: 10
                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                Text {
                    anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                    textFormat: Text.PlainText
                    text: (clipButton.current ? (blocks.editor.clipLoading ? "…" : "❚❚") : "▶") + "  " + cell.model.length
                    font.pixelSize: 15 * AppTheme.textScale
                    color: AppTheme.onSurface
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: blocks.editor.toggleVoice(cell.index)
                }
                Accessible.role: Accessible.Button
                Accessible.name: L10n.t("语音") + " " + cell.model.length
                Accessible.onPressAction: blocks.editor.toggleVoice(cell.index)
            }
            TextButton {
                objectName: "note-remove-voice-" + cell.index
                visible: !blocks.editor.readOnly
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("删除")
                onClicked: blocks.editor.removeBlock(cell.index)
            }
        }
    }
    // At once, not later: the keys typed right after an Enter come before
    // anything queued, and would find no field with the focus.
    Connections {
        target: blocks.editor
        function onFocusRequested(block, position) { blocks.focusAt(block, position) }
    }
}
