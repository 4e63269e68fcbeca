import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// "添加账号": the account form for the current identity.
Popup {
    id: popup
    objectName: "add-account"
    required property ScreenPages screenPages
    property AddAccountModel model: null
    onAboutToShow: model = screenPages.newAddAccount()
    onOpened: if (form.item) form.item.focusUsername()
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    // The 340 px form with the dialog's 24 px on either side.
    width: 340 + 2 * padding
    height: Math.min(640, column.implicitHeight + 2 * padding)
    padding: 24
    modal: true
    focus: true
    closePolicy: model && model.busy ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: 12; color: AppTheme.desktopDialog }

    Connections {
        target: popup.model
        function onDone() { popup.close() }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true
        Column {
            id: column
            width: parent.width
            spacing: 16
            Text { textFormat: Text.PlainText; text: L10n.t("添加账号"); font.pixelSize: 18 * AppTheme.textScale; font.bold: true; color: AppTheme.onSurface }
            Loader {
                id: form
                width: parent.width
                active: popup.model !== null
                sourceComponent: AccountFieldsForm { fields: popup.model.fields; onSubmitted: popup.model.submit() }
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                TextButton {
                    objectName: "add-account-cancel"
                    text: L10n.t("取消")
                    enabled: !(popup.model && popup.model.busy)
                    onClicked: popup.close()
                }
                ConfirmButton {
                    objectName: "add-account-create"
                    text: popup.model && popup.model.busy ? "…" : L10n.t("创建")
                    enabled: !(popup.model && popup.model.busy)
                    onClicked: popup.model.submit()
                }
            }
        }
    }
}
