import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The one-line edit page: the field with its n/N counter, the hint under it,
// "保存" in the bar. Saving hands the text over and closes the page; the
// back button saves nothing.
Rectangle {
    id: page
    objectName: "note-edit-screen"
    required property NoteEditModel model
    signal back()
    color: AppTheme.settingsBackground

    function save() {
        page.model.save()
        page.back()
    }

    MobileAppBar {
        id: bar
        width: parent.width
        centredTitle: true
        title: page.model ? page.model.title : ""
        onBack: page.back()
        actions: [
            TextButton {
                objectName: "note-edit-save"
                text: L10n.t("保存")
                onClicked: page.save()
            }
        ]
    }
    Column {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; margins: 12; topMargin: 4 }
        spacing: 8
        Rectangle {
            width: parent.width
            height: 54
            radius: 12
            color: AppTheme.settingsCard
            TextField {
                id: field
                objectName: "note-edit-field"
                anchors { left: parent.left; leftMargin: 16; right: counter.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                text: page.model ? page.model.text : ""
                focus: true
                font.pixelSize: 16 * AppTheme.textScale
                color: AppTheme.onSurface
                background: null
                onTextEdited: {
                    if (!page.model.edit(text)) {
                        const at = cursorPosition
                        text = page.model.text
                        cursorPosition = Math.min(at, text.length)
                    }
                }
                onAccepted: page.save()
                Component.onCompleted: forceActiveFocus()
            }
            Text {
                id: counter
                objectName: "note-edit-counter"
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                text: page.model ? page.model.counter : ""
                font.pixelSize: 13
                color: AppTheme.outline
            }
        }
        Text {
            objectName: "note-edit-hint"
            x: 16
            width: parent.width - 32
            textFormat: Text.PlainText
            text: page.model ? page.model.hint : ""
            wrapMode: Text.Wrap
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.outline
        }
    }
}
