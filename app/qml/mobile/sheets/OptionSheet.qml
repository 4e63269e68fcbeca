import QtQuick
import QtQuick.Layouts
import Sorvani.App

// A few rows, each an icon and a label, to choose one from: the phone's
// sheet with its handle, or a small dialog on the desktop.
DialogFrame {
    id: sheet
    required property OptionSheetModel model
    objectName: "option-sheet"
    asSheet: model.sheet
    maxWidth: 320
    onDismissed: model.dismiss()

    ColumnLayout {
        width: parent.width
        spacing: 0
        Repeater {
            model: sheet.model.options
            delegate: Rectangle {
                required property var modelData
                objectName: "option-" + modelData.key
                Layout.fillWidth: true
                implicitHeight: 52
                radius: 8
                color: optionTap.pressed || optionHover.hovered ? AppTheme.desktopHover : "transparent"
                HoverHandler { id: optionHover; cursorShape: Qt.PointingHandCursor }
                TapHandler { id: optionTap; onTapped: sheet.model.choose(parent.modelData.key) }
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.onPressAction: sheet.model.choose(modelData.key)
                RowLayout {
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 8 }
                    spacing: 14
                    Text { textFormat: Text.PlainText; text: modelData.icon; font.pixelSize: 22 }
                    Text {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: modelData.label
                        elide: Text.ElideRight
                        font.pixelSize: 16 * AppTheme.textScale
                        color: AppTheme.onSurface
                    }
                }
            }
        }
    }
}
