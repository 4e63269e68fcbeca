import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The account switcher: the identity's open accounts beside the rail.
Popup {
    id: popup
    objectName: "account-switcher"
    required property ScreenPages screenPages
    signal addAccount()
    property AccountSwitcherModel model: null
    onAboutToShow: model = screenPages.newAccountSwitcher()
    // Beside the rail, which a mirrored window shows at the right.
    x: parent && parent.LayoutMirroring.enabled ? parent.width - width - 8 : 72 - 64
    y: parent ? parent.height - height - 16 : 0
    width: 340
    height: Math.min(560, column.implicitHeight)
    padding: 0
    modal: true
    // Escape closes the switcher only while it holds the focus.
    focus: true
    background: Rectangle { radius: 12; color: AppTheme.desktopDialog; clip: true }

    Column {
        id: column
        width: parent.width
        Column {
            objectName: "switcher-identity"
            padding: 20; topPadding: 18; bottomPadding: 10
            Text { textFormat: Text.PlainText; text: L10n.t("身份"); font.pixelSize: 12.5 * AppTheme.textScale; color: AppTheme.outline }
            Text {
                textFormat: Text.PlainText
                width: 300
                text: popup.model ? popup.model.identityNote : ""
                font.pixelSize: 17 * AppTheme.textScale; font.bold: true
                elide: Text.ElideRight
                color: AppTheme.onSurface
            }
        }
        Rectangle { width: parent.width; height: 1; color: AppTheme.divider }
        Repeater {
            model: popup.model ? popup.model.rows : []
            delegate: ListRow {
                required property var modelData
                required property int index
                objectName: "switcher-account-" + index
                width: column.width
                title: modelData.username
                subtitle: modelData.note
                unread: modelData.current ? 0 : modelData.unread
                trailingText: modelData.current ? "✓" : ""
                // Closed before the choice: the switch rebuilds the rows, this one among them.
                onTapped: {
                    const switcher = popup.model
                    popup.close()
                    switcher.choose(index)
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: AppTheme.divider }
        TextButton {
            objectName: "switcher-add-account"
            width: parent.width
            text: "＋ " + L10n.t("添加账号")
            onClicked: { popup.close(); popup.addAccount() }
        }
    }
}
