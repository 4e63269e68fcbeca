import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The import step: 24 word cells, the note, and "导入".
OnboardingStep {
    id: importStep
    objectName: "import-master"
    required property ImportModel model
    title: L10n.t("导入身份")
    subtitle: L10n.t("填入你的 24 个助记词")
    maxContentWidth: 560
    // Typing starts in the first word once the step has slid in.
    StackView.onActivated: Qt.callLater(() => cells.itemAt(0).focusField())

    Item {
        width: parent.width
        height: paste.height
        TextButton {
            id: paste
            objectName: "import-paste"
            anchors.right: parent.right
            text: "📋 " + L10n.t("粘贴")
            onClicked: importStep.model.paste()
        }
    }

    Grid {
        id: grid
        width: parent.width
        // Three a row on a phone.
        columns: width < 420 ? 3 : 4
        spacing: 8
        readonly property real cellWidth: (width - (columns - 1) * spacing) / columns
        Repeater {
            id: cells
            model: 24
            delegate: Rectangle {
                id: cell
                required property int index
                readonly property bool flagged: importStep.model.flagged.indexOf(index) >= 0
                width: grid.cellWidth
                height: width / 3.2
                radius: 8
                color: AppTheme.desktopField
                border.width: 1.2
                border.color: flagged ? AppTheme.error : field.activeFocus ? AppTheme.primary : "transparent"
                Text {
                    textFormat: Text.PlainText
                    x: 10; width: 22
                    anchors.verticalCenter: parent.verticalCenter
                    text: cell.index + 1
                    color: AppTheme.onSurfaceVariant
                    font.pixelSize: 12 * AppTheme.textScale
                }
                TextInput {
                    id: field
                    objectName: "import-cell-" + cell.index
                    // A screen reader names the cell by the number beside it.
                    Accessible.role: Accessible.EditableText
                    Accessible.name: String(cell.index + 1)
                    x: 32; width: parent.width - 38
                    anchors.verticalCenter: parent.verticalCenter
                    clip: true
                    color: AppTheme.onSurface
                    font.pixelSize: 14 * AppTheme.textScale
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                    text: importStep.model.cells[cell.index]
                    onTextEdited: {
                        importStep.model.edit(cell.index, text)
                        text = Qt.binding(() => importStep.model.cells[cell.index])
                    }
                    onAccepted: cell.index < 23 ? cells.itemAt(cell.index + 1).focusField() : importStep.model.importWords()
                }
                function focusField() { field.forceActiveFocus() }
            }
        }
        Connections {
            target: importStep.model
            function onFocusMoved() { cells.itemAt(importStep.model.focusCell).focusField() }
        }
    }

    Row {
        visible: importStep.model.error !== ""
        width: parent.width
        spacing: 6
        Text { textFormat: Text.PlainText; text: "⚠"; color: AppTheme.error; font.pixelSize: 17 }
        Text {
            textFormat: Text.PlainText
            objectName: "import-error"
            width: parent.width - 30
            text: importStep.model.error
            color: AppTheme.error
            font.pixelSize: 13 * AppTheme.textScale
            wrapMode: Text.Wrap
        }
    }

    Text { textFormat: Text.PlainText; text: L10n.t("本机备注"); color: AppTheme.onSurface; font.pixelSize: 13 * AppTheme.textScale; font.weight: Font.DemiBold }
    TextField {
        objectName: "import-note"
        width: parent.width
        placeholderText: L10n.t("备注（可选）")
        font.pixelSize: 14 * AppTheme.textScale
        color: AppTheme.onSurface
        background: Rectangle { radius: 8; color: AppTheme.desktopFilledField }
        text: importStep.model.note
        onTextEdited: importStep.model.note = text
    }
    BigButton {
        objectName: "import-submit"
        text: L10n.t("导入")
        busy: importStep.model.busy
        onClicked: importStep.model.importWords()
    }
}
