import QtQuick
import Sorvani.App

// The card a finished or missed call leaves in the chat, with the time
// beside it; a click calls back when the pane allows it.
Item {
    id: note
    required property MessageBubbleModel model
    required property var colors
    readonly property var call: model.callNote
    readonly property color ink: call.missed ? AppTheme.error : colors.text
    implicitHeight: row.height + 8

    Row {
        id: row
        y: 4
        spacing: 6
        // A call note is a note of the app, never a sent message: the call's
        // own direction sets the side and the colour.
        layoutDirection: note.call.placed ? Qt.RightToLeft : Qt.LeftToRight
        anchors.right: note.call.placed ? parent.right : undefined
        anchors.left: note.call.placed ? undefined : parent.left
        anchors.rightMargin: 12
        anchors.leftMargin: 12

        Rectangle {
            id: card
            objectName: "call-note-" + note.model.messageId
            width: Math.min(cardRow.implicitWidth + 26, 320)
            height: cardRow.implicitHeight + 16
            radius: 10
            clip: true
            color: note.call.placed ? note.colors.outgoing : note.colors.incoming
            Row {
                id: cardRow
                anchors.left: parent.left
                anchors.leftMargin: 10
                y: 8
                spacing: 10
                Rectangle {
                    width: 34
                    height: 34
                    radius: 17
                    color: Qt.rgba(note.colors.text.r, note.colors.text.g, note.colors.text.b, 0.08)
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: note.call.video ? "📹" : note.call.placed ? "↗" : "↙"
                        font.pixelSize: 18 * AppTheme.textScale
                        color: note.call.missed ? AppTheme.error : note.colors.text
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        textFormat: Text.PlainText
                        text: note.call.title
                        width: Math.min(implicitWidth, 320 - 70)
                        elide: Text.ElideRight
                        font.pixelSize: 14.5 * AppTheme.textScale
                        font.weight: Font.DemiBold
                        color: note.colors.text
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "call-note-detail"
                        text: note.call.detail
                        width: Math.min(implicitWidth, 320 - 70)
                        elide: Text.ElideRight
                        font.pixelSize: 12.5 * AppTheme.textScale
                        color: note.call.missed ? AppTheme.error : note.colors.secondaryText
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                enabled: note.call.clickable
                cursorShape: note.call.clickable ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: note.model.tapCallNote()
                Accessible.role: Accessible.Button
                Accessible.name: note.call.title + ", " + note.call.detail
                Accessible.onPressAction: if (note.call.clickable) note.model.tapCallNote()
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors.bottom: card.bottom
            text: note.model.timeLine.time
            font.pixelSize: 11 * AppTheme.textScale
            color: note.colors.secondaryText
        }
    }
}
