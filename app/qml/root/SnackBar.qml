import QtQuick
import Sorvani.App

// The floating snack bar at the bottom of the window; the toast above the
// phone's sheets spans the window but 16 px at either side.
Rectangle {
    objectName: "snack"
    readonly property var snack: WindowUi.snack
    visible: snack.visible
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24
    width: snack.edgeToEdge ? parent.width - 32 : Math.min(label.implicitWidth + 40, parent.width - 48)
    height: label.implicitHeight + 28
    radius: 12
    color: AppTheme.snackBackground
    z: 30

    Text {
        textFormat: Text.PlainText
        id: label
        objectName: "snack-text"
        anchors.centerIn: parent
        width: parent.width - 40
        text: parent.snack.text
        color: AppTheme.snackText
        font.pixelSize: 15 * AppTheme.textScale
        wrapMode: Text.Wrap
        horizontalAlignment: parent.snack.edgeToEdge ? Text.AlignLeft : Text.AlignHCenter
        // Told to a screen reader as it shows.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
}
