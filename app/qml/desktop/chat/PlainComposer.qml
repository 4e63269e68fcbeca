import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A text field that sends on Enter (Shift+Enter breaks the line); a failed
// send gives the text back with the error above it.
Rectangle {
    id: composer
    objectName: "composer"
    required property QtObject pane
    implicitHeight: column.implicitHeight + 20
    color: AppTheme.desktopPanel
    Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: AppTheme.desktopBorder }

    Connections {
        target: composer.pane
        function onSendFailed(text, error) {
            field.text = text
            failure.text = error
        }
    }
    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
        spacing: 6
        Text {
            id: failure
            objectName: "composer-error"
            visible: text !== ""
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12.5 * AppTheme.textScale
            color: AppTheme.error
        }
        ScrollView {
            width: parent.width
            height: Math.min(Math.max(field.implicitHeight, 40), 160)
            TextArea {
                id: field
                objectName: "composer-field"
                placeholderText: composer.pane.composerHint
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font.pixelSize: 14.5 * AppTheme.textScale
                color: AppTheme.onSurface
                background: null
                Keys.onReturnPressed: (event) => {
                    if (event.modifiers & Qt.ShiftModifier || field.inputMethodComposing) {
                        event.accepted = false
                        return
                    }
                    failure.text = ""
                    composer.pane.sendText(field.text)
                    field.clear()
                }
                Keys.onEnterPressed: (event) => Keys.returnPressed(event)
            }
        }
    }
}
