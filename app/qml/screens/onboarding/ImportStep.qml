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
            delegate: ImportWordCell {
                importModel: importStep.model
                width: grid.cellWidth
                height: width / 3.2
                radius: 8
                color: AppTheme.desktopField
                onAccepted: index < 23 ? cells.itemAt(index + 1).focusField() : importStep.model.importWords()
            }
        }
        Connections {
            target: importStep.model
            function onFocusMoved() { cells.itemAt(importStep.model.focusCell).focusField() }
        }
    }

    ImportErrorLine { width: parent.width; text: importStep.model.error }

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
