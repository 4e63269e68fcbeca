import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The greeting of a re-application as both presentations ask for it: a
// field of three to five lines that keeps the first hundred characters, the
// error under it at the start and the counter at the end.
Column {
    id: note
    required property ReapplyDialogModel model
    property color fieldColor: AppTheme.desktopDialogField
    property real fontSize: 14

    TextArea {
        id: field
        objectName: "reapply-note"
        width: parent.width
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        // Set, so that it mirrors: the caret of the empty field starts at the start side.
        horizontalAlignment: TextEdit.AlignLeft
        focus: true
        text: note.model.note
        placeholderText: note.model.hint
        placeholderTextColor: AppTheme.outline
        font.pixelSize: note.fontSize * AppTheme.textScale
        color: AppTheme.onSurface
        leftPadding: 12
        rightPadding: 12
        topPadding: 10
        bottomPadding: 10
        readonly property real lineHeight: fontMetrics.lineSpacing
        height: Math.min(Math.max(contentHeight, 3 * lineHeight), 5 * lineHeight) + topPadding + bottomPadding
        onTextChanged: {
            const kept = note.model.limited(text)
            if (kept !== text) {
                text = kept
                cursorPosition = kept.length
            }
            note.model.note = text
        }
        Component.onCompleted: forceActiveFocus()
        FontMetrics { id: fontMetrics; font: field.font }
        background: Rectangle {
            radius: 8
            color: note.fieldColor
            border.width: field.activeFocus ? 1.5 : 1
            border.color: note.model.error !== "" ? AppTheme.error
                          : field.activeFocus ? AppTheme.primary : AppTheme.outlineVariant
        }
    }
    Item {
        width: parent.width
        height: counter.implicitHeight + 4
        Text {
            textFormat: Text.PlainText
            objectName: "reapply-error"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            visible: note.model.error !== ""
            text: note.model.error
            font.pixelSize: 12 * AppTheme.textScale
            color: AppTheme.error
        }
        Text {
            id: counter
            textFormat: Text.PlainText
            objectName: "reapply-counter"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            text: note.model.counter
            font.pixelSize: 12 * AppTheme.textScale
            color: AppTheme.outline
        }
    }
}
