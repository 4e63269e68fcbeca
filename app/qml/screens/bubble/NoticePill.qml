import QtQuick
import Sorvani.App

// A centred line for system messages, recalls, burned and blocked messages.
Item {
    id: pill
    required property string text
    required property var colors
    implicitHeight: box.height + 16

    Rectangle {
        id: box
        objectName: "notice-pill"
        anchors.centerIn: parent
        width: Math.min(label.implicitWidth + 24, pill.width - 24)
        height: label.implicitHeight + 10
        radius: 8
        color: pill.colors.incoming
        Text {
            id: label
            anchors.centerIn: parent
            width: parent.width - 24
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: pill.text
            font.pixelSize: 12.5 * AppTheme.textScale
            color: pill.colors.secondaryText
        }
    }
}
