import QtQuick
import QtQuick.Layouts
import Sorvani.App

// The multi-select picker: search, the ticked list (or the empty text when
// there is nothing to pick), and the counter with the buttons.
PickerFrame {
    id: dialog
    required property PickerModel model
    objectName: "desktop-picker"
    title: model.title
    maxWidth: 460
    maxHeight: 640
    onDismissed: model.dismiss()

    SearchBox {
        objectName: "picker-search"
        Layout.fillWidth: true
        onTextChanged: dialog.model.search = text
    }
    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true
        EmptyState {
            objectName: "picker-empty"
            visible: dialog.model.showsEmpty
            anchors.centerIn: parent
            text: dialog.model.emptyText
        }
        ListView {
            objectName: "picker-list"
            visible: !dialog.model.showsEmpty
            anchors.fill: parent
            clip: true
            model: dialog.model.rows
            delegate: PickRow { onTapped: dialog.model.toggle(itemId) }
        }
    }
    Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppTheme.desktopBorder }
    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 12
        spacing: 0
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "picker-counter"
                Layout.fillWidth: true
                text: dialog.model.counter
                textFormat: Text.PlainText
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.outline
            }
            Text {
                objectName: "picker-too-few"
                Layout.fillWidth: true
                visible: text !== ""
                text: dialog.model.tooFewHint
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12 * AppTheme.textScale
                color: AppTheme.outline
            }
        }
        TextButton {
            objectName: "picker-cancel"
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
        Item { Layout.preferredWidth: 8 }
        ConfirmButton {
            objectName: "picker-confirm"
            text: dialog.model.actionLabel
            enabled: dialog.model.canConfirm
            onClicked: dialog.model.confirm()
        }
    }
}
