import QtQuick
import Sorvani.App

// One tab of the mobile home: a 64 high title bar with the title at its
// start and the actions at its end, and the body below.
Item {
    id: tabPage
    property string title: ""
    // "（未连接）" after the title while the account's relay is disconnected.
    property string connectionMark: ""
    property alias actions: actionRow.data
    default property alias body: bodyArea.data

    Item {
        id: titleBar
        width: parent.width
        height: 64
        Text {
            objectName: "tab-title"
            anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
            textFormat: Text.PlainText
            text: tabPage.title + tabPage.connectionMark
            font.pixelSize: 24 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        Row {
            id: actionRow
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 4
        }
    }
    Item {
        id: bodyArea
        anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: parent.bottom }
    }
}
