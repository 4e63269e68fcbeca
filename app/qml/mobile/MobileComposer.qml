import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// The composer at the bottom of a mobile conversation over its
// ComposerModel: the recording strip, the reply bar, then the add button,
// the field with the chips and the emoji toggle (voice mode: the
// hold-to-talk bar), and the send button (the microphone while the field is
// empty); the attachment or the emoji panel opens under the row. The
// keyboard's return key adds a line; only the button sends.
Rectangle {
    id: composer
    objectName: "composer"
    required property ComposerModel model
    property Item replyBar: null
    readonly property alias field: field
    // The voice gestures; none without a microphone.
    readonly property HoldToTalk talk: model.holdToTalk
    readonly property bool voiceMode: talk !== null && talk.voiceMode
    color: AppTheme.dark ? AppTheme.surfaceContainerHigh : AppTheme.surface
    implicitHeight: column.implicitHeight + 1

    Rectangle { width: parent.width; height: 0.5; color: AppTheme.outlineVariant }

    Connections {
        target: composer.model
        function onTextReplaced(text, caret) {
            field.text = text
            field.cursorPosition = caret
        }
        function onFocusRequested() { field.forceActiveFocus() }
        function onChanged() { composer.placeChips() }
        function onBlurRequested() { field.focus = false }
        function onPasteRequested() {
            if (!composer.model.paste(field.selectionStart, field.selectionEnd))
                field.paste()
        }
    }

    // The chips go above the text when it would not fit in one line beside them.
    function placeChips() { composer.model.updateChips(fieldBox.width) }

    ColumnLayout {
        id: column
        y: 1
        width: parent.width
        spacing: 0

        Loader {
            active: composer.talk !== null && composer.talk.active
            visible: active
            Layout.fillWidth: true
            sourceComponent: RecordingStrip { talk: composer.talk; elapsed: composer.model.elapsedText }
        }

        Item {
            visible: composer.replyBar !== null
            Layout.fillWidth: true
            implicitHeight: composer.replyBar ? composer.replyBar.implicitHeight : 0
            data: composer.replyBar ? [composer.replyBar] : []
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 6

            ComposerButton {
                objectName: "composer-voice-cancel"
                visible: composer.talk !== null && composer.talk.tapRecording
                Layout.alignment: composer.voiceMode ? Qt.AlignVCenter : Qt.AlignBottom
                tip: L10n.t("取消")
                text: "✕"
                iconColor: AppTheme.error
                onClicked: composer.talk.discard()
            }
            ComposerButton {
                objectName: "composer-add"
                visible: composer.talk === null || !composer.talk.tapRecording
                Layout.alignment: composer.voiceMode ? Qt.AlignVCenter : Qt.AlignBottom
                tip: composer.model.panelOpen ? L10n.t("关闭") : L10n.t("添加")
                text: composer.model.panelOpen ? "✕" : "＋"
                onClicked: composer.model.togglePanel()
            }

            Loader {
                active: composer.voiceMode
                visible: active
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                sourceComponent: VoiceBar { talk: composer.talk; frame: composer }
            }

            Rectangle {
                id: fieldBox
                visible: !composer.voiceMode
                onWidthChanged: composer.placeChips()
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBottom
                implicitHeight: Math.min(field.implicitHeight, 5 * 20 + 16 + (composer.model.chipsAbove ? chips.height + 13 : 0))
                radius: 18
                color: AppTheme.dark ? AppTheme.surface : "#F2F3F5"

                Row {
                    id: chips
                    objectName: composer.model.chipsAbove ? "composer-chips-above" : "composer-chips-left"
                    visible: composer.model.hasChips
                    // Over the field, which spans the box: the chips take their own taps.
                    z: 1
                    x: composer.model.chipsAbove ? 14 : 6
                    y: composer.model.chipsAbove ? 7 : (parent.height - height) / 2
                    spacing: 6
                    ComposerChip {
                        objectName: "composer-burn-chip"
                        visible: composer.model.burnOn
                        icon: "🔥"
                        iconColor: AppTheme.error
                        label: composer.model.burnChipText
                        onTapped: composer.model.chooseBurnTime()
                    }
                    ComposerChip {
                        objectName: "composer-pin-chip"
                        visible: composer.model.hasPinChip
                        icon: "🔒"
                        label: "PIN"
                        onTapped: composer.model.setPinLock()
                    }
                }
                TextArea {
                    id: field
                    objectName: "composer-field"
                    anchors { left: parent.left; right: emoji.left; bottom: parent.bottom }
                    leftPadding: chips.visible && !composer.model.chipsAbove ? chips.x + chips.width + 6 : 14
                    rightPadding: 4
                    topPadding: composer.model.chipsAbove ? chips.height + 7 + 6 : 10
                    bottomPadding: 10
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    placeholderText: composer.model.hint
                    placeholderTextColor: AppTheme.outline
                    font.pixelSize: 14 * AppTheme.textScale
                    color: AppTheme.onSurface
                    background: null
                    onTextChanged: composer.model.textEdited(text)
                    onSelectionStartChanged: composer.model.setSelection(selectionStart, selectionEnd)
                    onSelectionEndChanged: composer.model.setSelection(selectionStart, selectionEnd)
                    onCursorPositionChanged: composer.model.setSelection(selectionStart, selectionEnd)
                    // Opening the emoji panel keeps the focus here; only a
                    // tap on the field brings the keyboard back.
                    onActiveFocusChanged: if (activeFocus && composer.model.panelOpen) composer.model.closePanels()
                    onPressed: if (composer.model.emojiOpen) composer.model.toggleEmoji()
                    Component.onCompleted: {
                        EmojiFont.attach(textDocument)
                        if (composer.model.text !== "") {
                            text = composer.model.text
                            cursorPosition = length
                        }
                    }
                }
                ToolButton {
                    flat: true
                    background: Rectangle { radius: 18; color: parent.down ? AppTheme.desktopHover : "transparent" }
                    id: emoji
                    objectName: "composer-emoji-toggle"
                    anchors { right: parent.right; bottom: parent.bottom }
                    text: composer.model.emojiOpen ? "⌨" : "☺"
                    font.pixelSize: 20
                    contentItem: Item {
                        implicitWidth: 24
                        implicitHeight: 24
                        ThemeGlyph {
                            anchors.centerIn: parent
                            text: emoji.text
                            pixelSize: emoji.font.pixelSize
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                    ToolTip.text: composer.model.emojiOpen ? L10n.t("键盘") : L10n.t("表情")
                    ToolTip.visible: hovered
                    onClicked: {
                        if (composer.model.emojiOpen) field.forceActiveFocus()
                        else composer.model.toggleEmoji()
                    }
                }
            }

            ComposerButton {
                objectName: "composer-keyboard"
                visible: composer.voiceMode
                Layout.alignment: Qt.AlignVCenter
                implicitHeight: 48
                tip: L10n.t("键盘")
                text: "⌨"
                onClicked: composer.talk.toggleVoiceMode()
            }
            ComposerButton {
                objectName: "composer-send"
                visible: !composer.voiceMode && composer.model.showSend
                Layout.alignment: Qt.AlignBottom
                filled: true
                tip: L10n.t("发送")
                text: "➤"
                onClicked: composer.model.send()
            }
            ComposerButton {
                objectName: "composer-mic"
                visible: !composer.voiceMode && !composer.model.showSend && composer.talk !== null
                Layout.alignment: Qt.AlignBottom
                tip: L10n.t("点一下切到语音，按住说话")
                text: "🎤"
                selected: composer.talk !== null && composer.talk.active
                Loader {
                    anchors.fill: parent
                    active: composer.talk !== null
                    sourceComponent: VoiceGestures { talk: composer.talk; frame: composer }
                }
            }
        }

        ComposerPanel {
            visible: composer.model.panelOpen
            Layout.fillWidth: true
            model: composer.model
        }

        Loader {
            active: composer.model.emojiOpen
            visible: active
            Layout.fillWidth: true
            Layout.preferredHeight: active ? 280 : 0
            sourceComponent: EmojiPanel { model: composer.model.emojiPanel }
        }
    }
}
