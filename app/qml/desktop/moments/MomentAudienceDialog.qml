import QtQuick
import QtQuick.Layouts
import Sorvani.App

// Who may see a new moment: two rows, each with its icon, title and subtitle.
DesktopDialog {
    id: dialog
    required property MomentAudienceModel model
    objectName: "moment-audience"
    title: model.title
    maxWidth: 400
    onDismissed: model.dismiss()

    ColumnLayout {
        width: parent.width
        spacing: 4
        Repeater {
            model: dialog.model.options
            delegate: Rectangle {
                required property var modelData
                objectName: modelData.key
                Layout.fillWidth: true
                implicitHeight: option.implicitHeight + 16
                radius: 8
                color: optionHover.hovered ? AppTheme.desktopHover : "transparent"
                HoverHandler { id: optionHover; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: dialog.model.choose(parent.modelData.key) }
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                Accessible.onPressAction: dialog.model.choose(modelData.key)
                RowLayout {
                    id: option
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 8 }
                    spacing: 12
                    Text { textFormat: Text.PlainText; text: modelData.icon; font.pixelSize: 22 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            textFormat: Text.PlainText
                            text: modelData.title
                            font.pixelSize: 15 * AppTheme.textScale
                            color: AppTheme.onSurface
                        }
                        Text {
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: modelData.subtitle
                            wrapMode: Text.Wrap
                            font.pixelSize: 12 * AppTheme.textScale
                            color: AppTheme.outline
                        }
                    }
                }
            }
        }
    }
}
