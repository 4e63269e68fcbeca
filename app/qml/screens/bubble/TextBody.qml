import QtQuick
import Sorvani.App

// A text message: selectable, its emoji a little larger, a copy button for
// a selection, and its translation under it.
Column {
    id: textColumn
    objectName: "bubble-text"
    required property MessageBubbleModel model
    required property var colors
    // The widest the content may be.
    required property real maxWidth
    // Selecting by the pointer; off on the phone, where a press that is
    // held opens the message menu (with its copy) instead.
    property bool selectable: true
    width: Math.min(Math.max(textEdit.implicitWidth + 1, translation.visible ? translation.implicitWidth : 0),
                    maxWidth)
    TextEdit {
        id: textEdit
        objectName: "bubble-selection"
        width: parent.width
        readOnly: true
        // Even unselectable, the field would take every press from the bubble.
        enabled: textColumn.selectable
        selectByMouse: true
        persistentSelection: false
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        text: textColumn.model.text
        font.pixelSize: 14.5 * AppTheme.textScale
        color: textColumn.colors.text
        selectionColor: "#553370FF"
        selectedTextColor: textColumn.colors.text
        // The letters' size is the text's; emoji get a little more, and the
        // names of mentioned members their colour. Formatting the document
        // reports a text change of its own.
        property bool formatting: false
        function format() {
            if (formatting) return
            formatting = true
            BubbleText.enlargeEmoji(textDocument, font.pixelSize)
            BubbleText.colourRanges(textDocument, textColumn.model.mentions, textColumn.model.mentionColor)
            formatting = false
        }
        Component.onCompleted: {
            EmojiFont.attach(textDocument)
            format()
        }
        onTextChanged: format()
        onSelectedTextChanged: if (selectedText === "") copyBar.visible = false

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onPressed: (mouse) => textColumn.model.textPressed(mouse.buttons === Qt.RightButton, textEdit.selectedText !== "")
            onReleased: (mouse) => {
                const at = mapToItem(null, mouse.x, mouse.y)
                if (!textColumn.model.textReleased(mouse.buttons !== Qt.NoButton, at.x, at.y) && textEdit.selectedText !== "") {
                    copyBar.x = mouse.x
                    copyBar.y = mouse.y - copyBar.height
                    copyBar.visible = true
                }
            }
        }
        Rectangle {
            id: copyBar
            objectName: "bubble-copy-selection"
            visible: false
            z: 3
            width: copyLabel.implicitWidth + 20
            height: 30
            radius: 6
            color: AppTheme.desktopMenu
            border.color: AppTheme.desktopBorder
            Text { textFormat: Text.PlainText; id: copyLabel; anchors.centerIn: parent; text: L10n.t("复制"); font.pixelSize: 13 * AppTheme.textScale; color: AppTheme.onSurface }
            TapHandler { onTapped: { textEdit.copy(); copyBar.visible = false } }
            Accessible.role: Accessible.Button
            Accessible.name: copyLabel.text
            Accessible.onPressAction: { textEdit.copy(); copyBar.visible = false }
        }
    }
    TranscriptBlock {
        id: translation
        objectName: "translation-" + textColumn.model.messageId
        anchors.left: parent.left
        maxWidth: textColumn.maxWidth
        shown: textColumn.model.details.translating || textColumn.model.details.translation !== ""
        text: textColumn.model.details.translation
        running: textColumn.model.details.translating
        collapsed: textColumn.model.details.translationCollapsed
        runningText: L10n.t("正在翻译…")
        collapsedText: L10n.t("译文已收起，点按展开")
        icon: "文"
        color: textColumn.colors.text
        onToggled: textColumn.model.toggleTranslation()
    }
}
