import QtQuick
import QtQuick.Layouts
import Sorvani.App

// The phone's chooser of the burn-after-reading time: six cells in rows of
// three; "完成" closes with the one chosen.
MobileSheet {
    id: sheet
    required property BurnDialogModel model
    objectName: "burn-sheet"
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        spacing: 0
        Row {
            spacing: 8
            Text { textFormat: Text.PlainText; text: "🔥"; font.pixelSize: 24; color: AppTheme.error }
            Text {
                textFormat: Text.PlainText
                text: sheet.model.title
                font.pixelSize: 20 * AppTheme.textScale
                font.bold: true
                color: AppTheme.onSurface
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Item { width: 1; height: 8 }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: sheet.model.note
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.outline
        }
        Item { width: 1; height: 16 }
        GridLayout {
            width: parent.width
            columns: 3
            columnSpacing: 12
            rowSpacing: 10
            Repeater {
                model: sheet.model.choices
                delegate: Rectangle {
                    required property var modelData
                    readonly property bool chosen: modelData.seconds === sheet.model.selected
                    objectName: "burn-choice-" + modelData.seconds
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 48
                    radius: 10
                    color: chosen ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                                  : AppTheme.dark ? AppTheme.surfaceContainerHighest : "#F2F3F5"
                    Text {
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: parent.modelData.label
                        font.pixelSize: 15 * AppTheme.textScale
                        font.weight: Font.DemiBold
                        color: parent.chosen ? AppTheme.primary : AppTheme.onSurface
                    }
                    MouseArea { anchors.fill: parent; onClicked: sheet.model.select(parent.modelData.seconds) }
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData.label
                    Accessible.checkable: true
                    Accessible.checked: chosen
                    Accessible.onPressAction: sheet.model.select(modelData.seconds)
                }
            }
        }
        Item { width: 1; height: 24 }
        SheetButton {
            objectName: "burn-done"
            width: parent.width
            text: sheet.model.doneLabel
            onClicked: sheet.model.done()
        }
    }
}
