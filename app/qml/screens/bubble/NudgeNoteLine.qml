import QtQuick
import Sorvani.App

// A nudge's line in a conversation; a tap on a name opens that person.
Item {
    id: nudge
    required property MessageBubbleModel model
    required property var colors
    implicitHeight: nudgeLine.implicitHeight + 16
    Row {
        id: nudgeLine
        objectName: "nudge-note"
        anchors.centerIn: parent
        Repeater {
            model: nudge.model.nudgePieces
            delegate: Text {
                required property var modelData
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: modelData.text
                font.pixelSize: 12.5 * AppTheme.textScale
                color: modelData.sid !== "" ? AppTheme.primary : nudge.colors.secondaryText
                MouseArea {
                    anchors.fill: parent
                    enabled: modelData.sid !== ""
                    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: nudge.model.openPerson(modelData.sid)
                }
            }
        }
    }
}
