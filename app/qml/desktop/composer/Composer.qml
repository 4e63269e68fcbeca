import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// The input area of a conversation pane over its ComposerModel: the reply
// bar, the row of add button, field with its chips, emoji and send or
// microphone button, and the emoji panel; while a voice clip records, the
// row holds the bin, the elapsed time and the send button instead.
Rectangle {
    id: composer
    objectName: "composer"
    required property ComposerModel model
    property Item replyBar: null
    readonly property alias field: field

    color: AppTheme.desktopPanel
    implicitHeight: column.implicitHeight + 1
    // Escape from the field closes the emoji panel before the pane.
    Keys.onEscapePressed: (event) => event.accepted = composer.model.escape()

    Rectangle { width: parent.width; height: 1; color: AppTheme.desktopBorder }

    Connections {
        target: composer.model
        function onTextReplaced(text, caret) {
            field.text = text
            field.cursorPosition = caret
        }
        function onFocusRequested() { field.forceActiveFocus() }
        function onBlurRequested() { field.focus = false }
        function onPasteRequested() {
            if (!composer.model.paste(field.selectionStart, field.selectionEnd))
                field.paste()
        }
        function onChanged() { composer.placeChips() }
    }

    function placeChips() { composer.model.updateChips(fieldArea.width) }

    function openAttachMenu() {
        const at = addButton.mapToItem(null, 0, -8)
        openMenu(composer.model.attachEntries(), at)
    }

    // The field's right click: the extra entries the clipboard allows.
    function openFieldMenu(point) {
        openMenu(composer.model.fieldMenuEntries(), field.mapToItem(null, point.x, point.y))
    }

    function openMenu(entries, at) {
        const menu = WindowUi.openMenu(at.x, at.y, entries)
        if (!menu)
            return
        menu.chosen.connect((index) => composer.model.runAttachEntry(entries[index].key))
        // A dismissed menu gives the field its focus back too.
        menu.closed.connect(() => field.forceActiveFocus())
    }

    ColumnLayout {
        id: column
        y: 1
        width: parent.width
        spacing: 0

        Item {
            visible: composer.replyBar !== null
            Layout.fillWidth: true
            implicitHeight: composer.replyBar ? composer.replyBar.implicitHeight : 0
            data: composer.replyBar ? [composer.replyBar] : []
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 10
            spacing: 0

            ComposerButton {
                objectName: "composer-record-cancel"
                visible: composer.model.recording
                Layout.alignment: Qt.AlignBottom
                tip: L10n.t("取消")
                text: "🗑"
                iconColor: AppTheme.error
                onClicked: composer.model.recordEnd(false)
            }

            Rectangle {
                objectName: "composer-recording"
                visible: composer.model.recording
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Layout.alignment: Qt.AlignBottom
                implicitHeight: 42
                radius: 10
                color: AppTheme.desktopField

                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        // Laid out only while recording: a colour glyph is dear.
                        text: visible ? "🎤" : ""
                        font.pixelSize: 18
                        color: AppTheme.error
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "composer-recording-time"
                        anchors.verticalCenter: parent.verticalCenter
                        text: composer.model.elapsedText
                        font.pixelSize: 14 * AppTheme.textScale
                        color: AppTheme.onSurface
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.t("正在录音")
                        font.pixelSize: 13 * AppTheme.textScale
                        color: AppTheme.outline
                    }
                }
            }

            ComposerButton {
                objectName: "composer-record-send"
                visible: composer.model.recording
                Layout.alignment: Qt.AlignBottom
                Layout.leftMargin: 4
                filled: true
                tip: L10n.t("发送")
                text: "➤"
                onClicked: composer.model.recordEnd(true)
            }

            ComposerButton {
                id: addButton
                visible: !composer.model.recording
                objectName: "composer-add"
                Layout.alignment: Qt.AlignBottom
                tip: L10n.t("添加")
                text: "+"
                font.pixelSize: 24
                onClicked: composer.openAttachMenu()
            }

            Rectangle {
                id: fieldArea
                objectName: "composer-field-box"
                visible: !composer.model.recording
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Layout.alignment: Qt.AlignBottom
                implicitHeight: composer.model.chipsAbove ? chips.y + chips.height + scroller.height : scroller.height
                radius: 10
                color: AppTheme.desktopField
                onWidthChanged: composer.placeChips()

                Row {
                    id: chips
                    objectName: composer.model.chipsAbove ? "composer-chips-above" : "composer-chips-left"
                    visible: composer.model.hasChips
                    z: 1
                    spacing: 6
                    x: composer.model.chipsAbove ? 14 : 6
                    y: composer.model.chipsAbove ? 7 : (scroller.height - height) / 2
                    ComposerChip {
                        objectName: "composer-burn-chip"
                        visible: composer.model.burnOn
                        icon: "🔥"
                        iconColor: AppTheme.error
                        label: composer.model.burnChipText
                    }
                    ComposerChip {
                        objectName: "composer-pin-chip"
                        visible: composer.model.hasPinChip
                        icon: "🔒"
                        label: "PIN"
                        onTapped: composer.model.setPinLock()
                    }
                }

                // One field in both chip placements, so focus, caret and
                // input-method state survive the move; beyond 8 lines it scrolls.
                Flickable {
                    id: scroller
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    readonly property real lineHeight: field.lineCount > 0 ? field.contentHeight / field.lineCount
                                                                           : field.font.pixelSize * 1.25
                    height: Math.min(field.implicitHeight, lineHeight * 8 + field.topPadding + field.bottomPadding)
                    contentHeight: field.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    // The field scrolls itself to its caret, also while its
                    // layout still settles: a caret at 0 less the top padding
                    // would leave the text that far down for good.
                    function keepInside() {
                        const last = Math.max(0, contentHeight - height)
                        if (contentY < 0 || contentY > last)
                            contentY = Math.min(Math.max(contentY, 0), last)
                    }
                    onContentYChanged: keepInside()
                    onContentHeightChanged: keepInside()
                    onHeightChanged: keepInside()

                    TextArea.flickable: TextArea {
                        id: field
                        objectName: "composer-field"
                        leftPadding: composer.model.hasChips && !composer.model.chipsAbove ? chips.width + 12 : 14
                        rightPadding: 14
                        topPadding: composer.model.chipsAbove ? 4 : 12
                        bottomPadding: 12
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        placeholderText: composer.model.hint
                        placeholderTextColor: AppTheme.outline
                        font.pixelSize: 14.5 * AppTheme.textScale
                        color: AppTheme.onSurface
                        background: null
                        Keys.onPressed: (event) => {
                            event.accepted = composer.model.handleKey(event.key, event.modifiers, event.isAutoRepeat,
                                                                      field.preeditText !== "")
                        }
                        onTextChanged: {
                            composer.model.textEdited(text)
                            composer.placeChips()
                        }
                        // The emoji panel inserts and deletes where the selection is.
                        onSelectionStartChanged: composer.model.setSelection(selectionStart, selectionEnd)
                        onSelectionEndChanged: composer.model.setSelection(selectionStart, selectionEnd)
                        onCursorPositionChanged: composer.model.setSelection(selectionStart, selectionEnd)
                        Component.onCompleted: {
                            EmojiFont.attach(textDocument)
                            // A kept draft is in the model before the field exists.
                            if (composer.model.text !== "") {
                                text = composer.model.text
                                cursorPosition = length
                            }
                            forceActiveFocus()
                        }
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: (eventPoint) => composer.openFieldMenu(eventPoint.position)
                        }
                    }
                }
            }

            ComposerButton {
                objectName: "composer-emoji"
                visible: !composer.model.recording
                Layout.alignment: Qt.AlignBottom
                Layout.leftMargin: 2
                tip: composer.model.emojiOpen ? L10n.t("键盘") : L10n.t("表情")
                selected: composer.model.emojiOpen
                text: composer.model.emojiOpen ? "😊" : "☺"
                onClicked: composer.model.toggleEmoji()
            }

            ComposerButton {
                objectName: composer.model.showSend ? "composer-send" : "composer-mic"
                visible: !composer.model.recording
                Layout.alignment: Qt.AlignBottom
                Layout.leftMargin: 2
                filled: composer.model.showSend
                tip: composer.model.showSend ? L10n.t("发送") : L10n.t("录音")
                text: composer.model.showSend ? "➤" : "🎤"
                onClicked: composer.model.showSend ? composer.model.send() : composer.model.recordStart()
            }
        }

        // Made while shown only: each showing starts afresh, and a closed
        // composer makes no emoji cells.
        Loader {
            active: composer.model.emojiOpen && !composer.model.recording
            visible: active
            Layout.fillWidth: true
            Layout.preferredHeight: active ? 260 : 0
            sourceComponent: EmojiPanel { model: composer.model.emojiPanel }
        }
    }
}
