import QtQuick
import Sorvani.App

// One numbered word cell of the import: what is typed goes to the model,
// which may spread it over the cells after it; the border marks a flagged
// cell, else the one with the keys.
Rectangle {
    id: cell
    required property int index
    required property ImportModel importModel
    property color focusColor: AppTheme.primary
    property color numberColor: AppTheme.onSurfaceVariant
    property real numberWidth: 32
    readonly property bool flagged: importModel.flagged.indexOf(index) >= 0
    // Enter in the cell.
    signal accepted()
    border.width: 1.2
    border.color: flagged ? AppTheme.error : field.activeFocus ? focusColor : "transparent"

    function focusField() { field.forceActiveFocus() }

    Text {
        textFormat: Text.PlainText
        // Anchored, not placed by x: anchors mirror in right to left.
        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        width: cell.numberWidth - 10
        horizontalAlignment: Text.AlignHCenter
        text: cell.index + 1
        color: cell.numberColor
        font.pixelSize: 12 * AppTheme.textScale
    }
    TextInput {
        id: field
        objectName: "import-cell-" + cell.index
        // A screen reader names the cell by the number beside it.
        Accessible.role: Accessible.EditableText
        Accessible.name: String(cell.index + 1)
        anchors {
            left: parent.left; leftMargin: cell.numberWidth
            right: parent.right; rightMargin: 6
            verticalCenter: parent.verticalCenter
        }
        clip: true
        // Set, so that it mirrors: the word starts beside its number.
        horizontalAlignment: TextInput.AlignLeft
        color: AppTheme.onSurface
        font.pixelSize: 14 * AppTheme.textScale
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
        text: cell.importModel.cells[cell.index]
        onTextEdited: {
            cell.importModel.edit(cell.index, text)
            text = Qt.binding(() => cell.importModel.cells[cell.index])
        }
        onAccepted: cell.accepted()
    }
}
