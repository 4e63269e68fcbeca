import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The addresses sent before: send one again, edit or delete it, or start a
// new address.
DialogFrame {
    id: dialog
    required property LinkHistoryDialogModel model
    asSheet: model.sheet
    objectName: "link-history-dialog"
    title: model.title
    icon: "🔗"
    maxWidth: 520
    onDismissed: model.dismiss()
    trailing: TextButton {
        objectName: "link-history-new"
        text: dialog.model.newLabel
        onClicked: dialog.model.newAddress()
    }

    ListView {
        objectName: "link-history-list"
        width: parent.width
        height: Math.min(contentHeight, 420)
        clip: true
        model: dialog.model.rows
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            width: ListView.view.width
            height: 52
            Column {
                anchors.left: parent.left
                anchors.right: buttons.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.modelData.site || row.modelData.url
                    font.pixelSize: 14 * AppTheme.textScale
                    font.weight: Font.DemiBold
                    color: AppTheme.onSurface
                }
                Text {
                    textFormat: Text.PlainText
                    visible: text !== ""
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.modelData.meta
                    font.pixelSize: 13 * AppTheme.textScale
                    color: AppTheme.onSurfaceVariant
                }
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                TextButton { text: dialog.model.editLabel; onClicked: dialog.model.edit(row.index) }
                TextButton { text: dialog.model.deleteLabel; onClicked: dialog.model.remove(row.index) }
                TextButton {
                    objectName: "link-history-send-" + row.modelData.url
                    text: dialog.model.shareLabel
                    onClicked: dialog.model.share(row.index)
                }
            }
        }
    }

    actions: [
        TextButton {
            objectName: "link-history-cancel"
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
    ]
}
