import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "查看助记词": the identity's note, the words behind a
// press-and-hold, their copy and image, and "清空数据" in the bar.
Rectangle {
    id: page
    objectName: "mobile-mnemonic"
    required property MnemonicPageModel model
    signal back()
    color: AppTheme.dark ? AppTheme.surface : "white"

    MobileAppBar {
        id: bar
        width: parent.width
        color: page.color
        title: L10n.t("查看助记词")
        onBack: page.back()
        actions: ToolButton {
            objectName: "mnemonic-clear"
            flat: true
            background: Item {}
            contentItem: Text { textFormat: Text.PlainText; text: L10n.t("清空数据"); font.pixelSize: 15; color: AppTheme.error; verticalAlignment: Text.AlignVCenter }
            onClicked: page.model.deleteIdentity()
        }
    }
    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: content
            x: 20
            y: 12
            width: page.width - 40
            spacing: 12
            Text {
                objectName: "mnemonic-title"
                textFormat: Text.PlainText
                width: parent.width
                text: page.model.title
                elide: Text.ElideRight
                font.pixelSize: 24 * AppTheme.textScale
                font.bold: true
                color: AppTheme.onSurface
            }
            Text {
                objectName: "mnemonic-caption"
                textFormat: Text.PlainText
                width: parent.width
                text: page.model.caption
                wrapMode: Text.Wrap
                font.pixelSize: 14 * AppTheme.textScale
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
            Item { visible: page.model.gridWords.length > 0; width: 1; height: 40 }
            MnemonicActionsRow {
                visible: page.model.gridWords.length > 0
                anchors.horizontalCenter: parent.horizontalCenter
                actions: page.model.actions
            }
        }
    }
}
