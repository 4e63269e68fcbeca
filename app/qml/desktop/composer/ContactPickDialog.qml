import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The friends whose contact cards to send: a search and a ticked list.
DesktopDialog {
    id: dialog
    required property ContactPickDialogModel model
    objectName: "contact-pick-dialog"
    title: model.title
    icon: "👤"
    maxWidth: 420
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        spacing: 8
        DialogField {
            objectName: "contact-pick-search"
            width: parent.width
            text: dialog.model.search
            placeholderText: dialog.model.searchHint
            onTextEdited: dialog.model.search = text
            Component.onCompleted: forceActiveFocus()
        }
        Text {
            textFormat: Text.PlainText
            visible: dialog.model.rows.length === 0
            text: dialog.model.emptyText
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }
        ListView {
            objectName: "contact-pick-list"
            width: parent.width
            height: Math.min(contentHeight, 360)
            clip: true
            model: dialog.model.rows
            delegate: Item {
                required property var modelData
                objectName: "contact-pick-" + modelData.sid
                width: ListView.view.width
                height: 44
                Rectangle {
                    id: tick
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    radius: 9
                    color: parent.modelData.chosen ? AppTheme.primary : "transparent"
                    border.width: 1.5
                    border.color: parent.modelData.chosen ? AppTheme.primary : AppTheme.outlineVariant
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        visible: parent.parent.modelData.chosen
                        text: "✓"
                        font.pixelSize: 12 * AppTheme.textScale
                        color: AppTheme.onPrimary
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.left: tick.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: parent.modelData.name
                    font.pixelSize: 14 * AppTheme.textScale
                    color: AppTheme.onSurface
                }
                MouseArea { anchors.fill: parent; onClicked: dialog.model.toggle(parent.modelData.sid) }
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "contact-pick-count"
            text: dialog.model.countText
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }
    }

    actions: [
        DesktopConfirmButton {
            objectName: "contact-pick-done"
            text: dialog.model.doneLabel
            enabled: dialog.model.canFinish
            onClicked: dialog.model.done()
        },
        DesktopTextButton {
            objectName: "contact-pick-cancel"
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
    ]
}
