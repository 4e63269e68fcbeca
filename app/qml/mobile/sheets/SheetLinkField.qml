import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// An address field of the phone's link sheets over a text of its model: the
// error under it, its buttons at its end. The model's text may differ from
// what was typed (a doubled scheme dropped) and may change by a paste: the
// field follows it, the cursor at its end.
Column {
    id: box
    property string name
    property string value
    property string hint
    property string error
    property alias field: input
    property alias buttons: buttonRow.data
    signal edited(string text)
    signal accepted()
    spacing: 4

    onValueChanged: if (input.text !== value) { input.text = value; input.cursorPosition = value.length }

    SheetField {
        id: input
        objectName: box.name
        width: parent.width
        text: box.value
        placeholderText: box.hint
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        rightPadding: buttonRow.width + 10
        onTextEdited: box.edited(text)
        onAccepted: box.accepted()
        background: Rectangle {
            radius: 12
            color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "#F2F3F5"
            border.width: input.activeFocus || box.error !== "" ? 1 : 0
            border.color: box.error !== "" ? AppTheme.error : AppTheme.onSurface
        }
        Row {
            id: buttonRow
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Text {
        objectName: box.name + "-error"
        visible: text !== ""
        leftPadding: 14
        textFormat: Text.PlainText
        text: box.error
        font.pixelSize: 12 * AppTheme.textScale
        color: AppTheme.error
    }
}
