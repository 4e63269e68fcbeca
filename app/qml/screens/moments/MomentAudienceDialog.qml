import QtQuick
import QtQuick.Layouts
import Sorvani.App

// Who may see a new moment: two rows, each with its icon, title and
// subtitle; a dialog on the desktop, a sheet from the bottom with its
// handle and heading on mobile.
Item {
    id: chooser
    required property MomentAudienceModel model
    objectName: "moment-audience"
    focus: true
    Keys.onEscapePressed: chooser.model.dismiss()

    component Options: ColumnLayout {
        spacing: 4
        Repeater {
            model: chooser.model.options
            delegate: Rectangle {
                required property var modelData
                objectName: modelData.key
                Layout.fillWidth: true
                implicitHeight: option.implicitHeight + 16
                radius: 8
                color: optionHover.hovered ? AppTheme.desktopHover : "transparent"
                HoverHandler { id: optionHover; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: chooser.model.choose(parent.modelData.key) }
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                Accessible.onPressAction: chooser.model.choose(modelData.key)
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

    Loader {
        anchors.fill: parent
        sourceComponent: chooser.model.sheet ? sheet : dialog
    }
    Component {
        id: dialog
        DialogFrame {
            title: chooser.model.title
            maxWidth: 400
            onDismissed: chooser.model.dismiss()
            Options { width: parent.width }
        }
    }
    Component {
        id: sheet
        Item {
            Rectangle {
                objectName: "dialog-barrier"
                anchors.fill: parent
                color: "#66000000"
                MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: chooser.model.dismiss() }
            }
            Rectangle {
                objectName: "moment-audience-sheet"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: sheetColumn.implicitHeight + 36
                radius: 16
                color: AppTheme.desktopDialog
                MouseArea { anchors.fill: parent }
                // The lower corners stay square at the window's edge.
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 16
                    color: parent.color
                }
                ColumnLayout {
                    id: sheetColumn
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16; topMargin: 10 }
                    spacing: 10
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 36
                        implicitHeight: 4
                        radius: 2
                        color: AppTheme.outlineVariant
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: chooser.model.title
                        font.pixelSize: 17 * AppTheme.textScale
                        font.bold: true
                        color: AppTheme.onSurface
                    }
                    Options { Layout.fillWidth: true }
                }
            }
        }
    }
}
