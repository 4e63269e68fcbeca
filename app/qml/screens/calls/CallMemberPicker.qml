import QtQuick
import QtQuick.Layouts
import Sorvani.App

// Picks more people for a running call: search by name or initials, the
// people in sections by letter with the ones already in the call ticked and
// dimmed, and the letter index at the right edge that follows the list and
// scrubs through the sections when pressed or dragged.
PickerFrame {
    id: dialog
    required property CallMemberPickerModel model
    objectName: "call-member-picker"
    title: model.title
    maxWidth: 460
    maxHeight: 640
    onDismissed: model.dismiss()

    SearchBox {
        objectName: "call-picker-search"
        Layout.fillWidth: true
        hint: L10n.t("搜索")
        onTextChanged: dialog.model.search = text
    }
    CallPickList {
        Layout.fillWidth: true
        Layout.fillHeight: true
        model: dialog.model
    }
    Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppTheme.desktopBorder }
    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 12
        spacing: 0
        Item { Layout.fillWidth: true }
        TextButton {
            objectName: "call-picker-cancel"
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
        Item { Layout.preferredWidth: 8 }
        ConfirmButton {
            objectName: "call-picker-next"
            text: dialog.model.nextLabel
            enabled: dialog.model.canConfirm
            onClicked: dialog.model.confirm()
        }
    }
}
