import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A text file shown inside the app: selectable, in a monospace font, with a
// note when only its beginning is shown.
FocusScope {
    id: screen
    required property TextFileModel model
    objectName: "text-viewer"
    focus: true
    Keys.onEscapePressed: screen.model.back()

    Rectangle { anchors.fill: parent; color: AppTheme.surface }

    FileViewerBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: screen.model.title
        onBack: screen.model.back()
        onSave: screen.model.save()
    }

    Flickable {
        id: body
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: column
            x: 16
            y: 16
            width: body.width - 32
            spacing: 16
            TextEdit {
                objectName: "text-viewer-text"
                width: parent.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: screen.model.text
                font.family: "monospace"
                font.pixelSize: 14
                color: AppTheme.onSurface
                selectionColor: AppTheme.primary
            }
            Text {
                objectName: "text-viewer-note"
                visible: screen.model.truncated
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: L10n.t("文件太大，只显示了开头的部分，完整内容请保存后查看")
                font.pixelSize: 13
                color: AppTheme.outline
            }
        }
    }
}
