import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A received contact card: avatar, name, its invitation's validity and QR
// code, and one button.
DialogFrame {
    id: dialog
    required property CardDialogModel model
    objectName: "card-dialog"
    title: model.title
    maxWidth: 380
    onDismissed: model.dismiss()

    Flickable {
        width: parent.width
        height: Math.min(content.implicitHeight, Math.max(200, dialog.height - 190))
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        CardContent {
            id: content
            width: parent.width
            model: dialog.model
        }
    }

    actions: [
        TextButton {
            objectName: "card-close"
            text: dialog.model.closeLabel
            onClicked: dialog.model.close()
        }
    ]
}
