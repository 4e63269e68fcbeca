import QtQuick
import Sorvani.App

// Files dragged from the desktop onto a conversation go to the composer
// registered in the area's model; without one the area takes nothing.
Item {
    id: area
    objectName: "chat-drop-area"
    required property DropAreaModel model
    default property alias content: holder.data

    Item { id: holder; anchors.fill: parent }

    DropArea {
        anchors.fill: parent
        keys: ["text/uri-list"]
        onEntered: (drag) => {
            drag.accepted = area.model.accepting
            area.model.dragEntered()
        }
        onExited: area.model.dragLeft()
        onDropped: (drop) => {
            area.model.drop(drop.urls)
            drop.accept()
        }
    }

    Rectangle {
        objectName: "chat-drop-overlay"
        visible: area.model.dragging
        anchors.fill: parent
        anchors.margins: 8
        radius: 12
        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.08)
        border.width: 2
        border.color: AppTheme.primary

        Column {
            anchors.centerIn: parent
            spacing: 10
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                // Laid out only while a drop is over the pane.
                text: visible ? "⬇" : ""
                font.pixelSize: 40
                color: AppTheme.primary
            }
            Text {
                textFormat: Text.PlainText
                text: L10n.t("松开即可发送")
                font.pixelSize: 16 * AppTheme.textScale
                font.weight: Font.DemiBold
                color: AppTheme.primary
            }
        }
    }
}
