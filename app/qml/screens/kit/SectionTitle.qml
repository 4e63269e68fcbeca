import QtQuick
import Sorvani.App

// A section title in the primary colour, with an optional control at the
// right end (such as a text button).
Item {
    property string title
    property alias trailing: trailingSlot.data
    implicitHeight: label.implicitHeight + 18
    width: parent ? parent.width : 0
    Text {
        textFormat: Text.PlainText
        id: label
        anchors.left: parent.left
        anchors.leftMargin: 18
        y: 14
        text: parent.title
        font.pixelSize: 13 * AppTheme.textScale
        font.weight: Font.DemiBold
        color: AppTheme.primary
    }
    Item {
        id: trailingSlot
        anchors { right: parent.right; rightMargin: 10; verticalCenter: label.verticalCenter }
        width: childrenRect.width
        height: childrenRect.height
    }
}
