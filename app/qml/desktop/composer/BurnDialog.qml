import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The burn-after-reading time of the next messages, one chip per choice.
DialogFrame {
    id: dialog
    required property BurnDialogModel model
    objectName: "burn-dialog"
    title: model.title
    icon: "🔥"
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        spacing: 14
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: dialog.model.note
            wrapMode: Text.Wrap
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: dialog.model.choices
                delegate: Rectangle {
                    required property var modelData
                    readonly property bool chosen: modelData.seconds === dialog.model.selected
                    objectName: "burn-choice-" + modelData.seconds
                    width: label.implicitWidth + 28
                    height: 32
                    radius: 8
                    color: chosen ? AppTheme.desktopChipSelected : "transparent"
                    border.width: 1
                    border.color: chosen ? AppTheme.desktopChipSelected : AppTheme.outlineVariant
                    Text {
                        textFormat: Text.PlainText
                        id: label
                        anchors.centerIn: parent
                        text: parent.modelData.label
                        font.pixelSize: 14 * AppTheme.textScale
                        color: parent.chosen ? AppTheme.desktopChipSelectedText : AppTheme.onSurface
                    }
                    MouseArea { anchors.fill: parent; onClicked: dialog.model.select(parent.modelData.seconds) }
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData.label
                    Accessible.checkable: true
                    Accessible.checked: chosen
                    Accessible.onPressAction: dialog.model.select(modelData.seconds)
                }
            }
        }
    }

    actions: [
        ConfirmButton {
            objectName: "burn-done"
            text: dialog.model.doneLabel
            onClicked: dialog.model.done()
        },
        TextButton {
            objectName: "burn-cancel"
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
    ]
}
