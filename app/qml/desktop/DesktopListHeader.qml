import QtQuick
import QtQuick.Layouts
import Sorvani.App

// A list column's header: a bold title, a mark after it (the sub-account's
// "（未连接）") and its actions.
Item {
    property string title
    property string mark
    property alias actions: actionSlot.data
    implicitHeight: 60
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 8
        Text {
            id: titleText
            textFormat: Text.PlainText
            Layout.maximumWidth: implicitWidth
            Layout.alignment: Qt.AlignBaseline
            text: parent.parent.title
            elide: Text.ElideRight
            font.pixelSize: 21 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        Text {
            objectName: "connection-mark"
            visible: text !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.alignment: Qt.AlignBaseline
            text: parent.parent.mark
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 15 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }
        Item { Layout.fillWidth: true }
        Row { id: actionSlot }
    }
}
