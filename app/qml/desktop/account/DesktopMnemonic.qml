import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The identity's recovery words behind a press-and-hold, their copy and
// image, and "清空数据".
PanePage {
    id: page
    objectName: "mnemonic-page"
    required property StackView pane
    property MnemonicPageModel model: pane.screenPages.newMnemonicPage(pane.homeModel, page)
    title: L10n.t("查看助记词")
    canGoBack: StackView.index > 0
    onBack: pane.pop()
    actions: TextButton {
        objectName: "mnemonic-clear"
        text: L10n.t("清空数据")
        contentItem: Text {
            textFormat: Text.PlainText
            text: parent.text
            font: parent.font
            color: AppTheme.error
            verticalAlignment: Text.AlignVCenter
        }
        onClicked: page.model.deleteIdentity()
    }

    Column {
        x: 20
        width: parent.width - 40
        spacing: 12
        Text {
            objectName: "mnemonic-title"
            textFormat: Text.PlainText
            width: parent.width
            text: page.model.title
            elide: Text.ElideRight
            font.pixelSize: 21 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        Text {
            objectName: "mnemonic-caption"
            textFormat: Text.PlainText
            width: parent.width
            text: page.model.caption
            wrapMode: Text.Wrap
            font.pixelSize: 13.5 * AppTheme.textScale
            color: AppTheme.outline
        }
        HoldToRevealPanel {
            visible: page.model.loaded && page.model.hasWords && !page.model.revealed
            width: parent.width
            hold: page.model.hold
        }
        MnemonicGrid {
            visible: page.model.gridWords.length > 0
            width: parent.width
            words: page.model.gridWords
        }
        MnemonicActionsRow {
            visible: page.model.gridWords.length > 0
            actions: page.model.actions
        }
    }
}
