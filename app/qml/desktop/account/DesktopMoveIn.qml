import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The new device's side of a move: the move code pasted from the old device
// and its import.
PanePage {
    id: page
    objectName: "move-in-page"
    required property StackView pane
    property MoveInModel model: pane.desktopPages.newMoveIn(pane.homeModel, page)
    readonly property bool busy: model ? model.busy : false
    title: L10n.t("从旧设备迁移")
    canGoBack: StackView.index > 0
    onBack: pane.pop()

    Column {
        x: 20
        width: parent.width - 40
        spacing: 12
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: L10n.t("在旧设备上打开 设置 → 迁移账号和联系人 → 迁移到新设备，点\"复制迁移码\"，发到这台电脑后粘贴到下面")
            wrapMode: Text.Wrap
            font.pixelSize: 13.5 * AppTheme.textScale
            color: AppTheme.outline
        }
        TextArea {
            id: field
            objectName: "move-in-field"
            textFormat: TextEdit.PlainText
            width: parent.width
            height: Math.max(2, Math.min(4, lineCount)) * font.pixelSize * 1.5 + topPadding + bottomPadding
            enabled: !page.busy
            wrapMode: TextEdit.Wrap
            placeholderText: L10n.t("迁移码")
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.onSurface
            text: page.model ? page.model.code : ""
            onTextChanged: if (page.model && page.model.code !== text) page.model.code = text
            background: Rectangle { radius: 10; color: AppTheme.desktopField }
        }
        Row {
            anchors.right: parent.right
            spacing: 10
            OutlinedButton {
                objectName: "move-in-paste"
                text: "📋 " + L10n.t("粘贴迁移码")
                enabled: !page.busy
                onClicked: page.model.paste()
            }
            ConfirmButton {
                objectName: "move-in-run"
                text: page.busy ? "" : L10n.t("导入")
                enabled: !page.busy
                onClicked: page.model.run()
                BusyIndicator { anchors.centerIn: parent; width: 16; height: 16; visible: page.busy; running: visible }
            }
        }
    }
}
