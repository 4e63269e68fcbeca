import QtQuick
import Sorvani.App

// A row that invites adding something: a plus in a dashed rounded square,
// then the label; the whole row takes the tap.
Item {
    id: row
    property string label
    property real padding: 12
    signal tapped()
    objectName: "dashed-add-row"
    implicitHeight: 48 + 2 * padding
    Accessible.role: Accessible.Button
    Accessible.name: label

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: press.pressed ? AppTheme.desktopHover : "transparent"
    }
    DashedBorder {
        id: square
        anchors.left: parent.left
        anchors.leftMargin: row.padding
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        color: AppTheme.outline
        Text { anchors.centerIn: parent; textFormat: Text.PlainText; text: "+"; font.pixelSize: 26; color: AppTheme.outline }
    }
    Text {
        anchors { left: square.right; leftMargin: 14; right: parent.right; rightMargin: row.padding; verticalCenter: parent.verticalCenter }
        textFormat: Text.PlainText
        text: row.label
        elide: Text.ElideRight
        font.pixelSize: 16
        font.weight: Font.Medium
        color: AppTheme.onSurface
    }
    TapHandler { id: press; onTapped: row.tapped() }
}
