import QtQuick
import QtQuick.Layouts
import Sorvani.App

// A list column's header: a bold title and its actions.
Item {
    property string title
    property alias actions: actionSlot.data
    implicitHeight: 60
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 8
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: parent.parent.title
            elide: Text.ElideRight
            font.pixelSize: 21 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        Row { id: actionSlot }
    }
}
