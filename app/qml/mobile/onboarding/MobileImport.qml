import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "导入身份": the 24 word cells three a row under "确认你的助记词"
// and "粘贴", the message of the last check, the note, and "导入" pinned at
// the bottom.
MobilePinnedPage {
    id: page
    objectName: "import-master"
    required property ImportModel model
    required property StackView stack
    title: L10n.t("导入身份")
    onBack: stack.pop()
    // Typing starts in the first word once the page has come in.
    StackView.onActivated: {
        console.info("onboarding step shown:", objectName)
        Qt.callLater(() => cells.itemAt(0).focusField())
    }

    Text {
        objectName: "import-heading"
        width: parent.width
        textFormat: Text.PlainText
        text: L10n.t("确认你的助记词")
        font.pixelSize: 20 * AppTheme.textScale
        font.bold: true
        color: AppTheme.onSurface
        wrapMode: Text.Wrap
    }
    Item {
        width: parent.width
        height: Math.max(hint.implicitHeight, paste.implicitHeight)
        Text {
            id: hint
            anchors { left: parent.left; right: paste.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            textFormat: Text.PlainText
            text: L10n.t("填入你的 24 个助记词")
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        BigButton {
            id: paste
            objectName: "import-paste"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            width: pasteText.advanceWidth + 32
            implicitHeight: 36
            outlined: true
            text: "📋 " + L10n.t("粘贴")
            TextMetrics { id: pasteText; font: paste.font; text: paste.text }
            onClicked: page.model.paste()
        }
    }
    Grid {
        id: grid
        width: parent.width
        columns: 3
        spacing: 8
        readonly property real cellWidth: (width - (columns - 1) * spacing) / columns
        Repeater {
            id: cells
            model: 24
            delegate: ImportWordCell {
                importModel: page.model
                width: grid.cellWidth
                height: width / 3
                radius: 12
                color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "#EEEFF1"
                focusColor: AppTheme.onSurface
                numberColor: AppTheme.outline
                numberWidth: 28
                // The last cell's Enter only leaves the words as they are: "导入" is pressed.
                onAccepted: if (index < 23) cells.itemAt(index + 1).focusField()
            }
        }
        Connections {
            target: page.model
            function onFocusMoved() { cells.itemAt(page.model.focusCell).focusField() }
        }
    }
    ImportErrorLine { width: parent.width; text: page.model.error }
    Text {
        objectName: "import-note-section"
        topPadding: 8
        textFormat: Text.PlainText
        text: L10n.t("本机备注")
        color: AppTheme.outline
        font.pixelSize: 13 * AppTheme.textScale
        font.weight: Font.DemiBold
    }
    TextField {
        objectName: "import-note"
        width: parent.width
        placeholderText: L10n.t("备注（可选）")
        font.pixelSize: 14 * AppTheme.textScale
        color: AppTheme.onSurface
        placeholderTextColor: AppTheme.outline
        background: Rectangle {
            radius: 8
            color: "transparent"
            border.width: parent.activeFocus ? 2 : 1
            border.color: parent.activeFocus ? AppTheme.primary : AppTheme.outline
        }
        text: page.model.note
        onTextEdited: page.model.note = text
    }
    pinned: BigButton {
        objectName: "import-submit"
        implicitHeight: 52
        text: L10n.t("导入")
        busy: page.model.busy
        onClicked: page.model.importWords()
    }
}
