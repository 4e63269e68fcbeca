import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// The composer at the bottom of a mobile conversation over its
// ComposerModel: the reply bar, then the add button, the field with the
// chips and the emoji toggle, and the send button (the microphone while the
// field is empty); the emoji panel opens under the row. The keyboard's
// return key adds a line; only the button sends.
Rectangle {
    id: composer
    objectName: "composer"
    required property QtObject model
    property Item replyBar: null
    readonly property alias field: field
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
        function onBlurRequested() { field.focus = false }
        function onPasteRequested() {
            if (!composer.model.paste(field.selectionStart, field.selectionEnd))
                field.paste()
        }
    }

    function openMenu(entries, at) {
        const menu = DesktopUi.openMenu(at.x, at.y, entries)
        if (menu) menu.chosen.connect((index) => composer.model.runAttachEntry(entries[index].key))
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
            Layout.margins: 8
            spacing: 6

            ComposerButton {
                id: addButton
                objectName: "composer-add"
                Layout.alignment: Qt.AlignBottom
                tip: L10n.t("添加")
                text: "＋"
                onClicked: {
                    field.focus = false
                    composer.openMenu(composer.model.attachEntries(), addButton.mapToItem(null, 0, -8))
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBottom
                implicitHeight: Math.min(field.implicitHeight, 5 * 20 + 16)
                radius: 18
                color: AppTheme.dark ? AppTheme.surface : "#F2F3F5"

                Row {
                    id: chips
                    visible: composer.model.hasChips
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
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
                    anchors { left: parent.left; right: emoji.left; verticalCenter: parent.verticalCenter }
                    leftPadding: chips.visible ? chips.width + 14 : 14
                    rightPadding: 4
                    topPadding: 10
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
                    onActiveFocusChanged: if (activeFocus && composer.model.emojiOpen) composer.model.toggleEmoji()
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
                    ToolTip.text: composer.model.emojiOpen ? L10n.t("键盘") : L10n.t("表情")
                    ToolTip.visible: hovered
                    onClicked: {
                        if (composer.model.emojiOpen) field.forceActiveFocus()
                        else composer.model.toggleEmoji()
                    }
                }
            }

            ComposerButton {
                objectName: composer.model.showSend ? "composer-send" : "composer-mic"
                Layout.alignment: Qt.AlignBottom
                filled: composer.model.showSend
                tip: composer.model.showSend ? L10n.t("发送") : L10n.t("点一下切到语音，按住说话")
                text: composer.model.showSend ? "➤" : "🎤"
                onClicked: composer.model.showSend ? composer.model.send() : composer.model.recordStart()
            }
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
