import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// "发送位置" in a 480 x 680 dialog. Escape, the close button and a click
// outside close it without a place.
FocusScope {
    id: dialog
    required property LocationPickerDialogModel model
    objectName: "location-picker"

    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: dialog.model.close()

    Rectangle {
        objectName: "dialog-barrier"
        anchors.fill: parent
        color: "#66000000"
        MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: dialog.model.close() }
    }

    Rectangle {
        id: surface
        objectName: "dialog-surface"
        anchors.centerIn: parent
        width: Math.min(480, dialog.width - 64)
        height: Math.min(680, dialog.height - 64)
        radius: 14
        clip: true
        color: AppTheme.desktopPanel
        MouseArea { anchors.fill: parent }

        LocationPickerPage {
            anchors.fill: parent
            model: dialog.model
        }
    }
}
