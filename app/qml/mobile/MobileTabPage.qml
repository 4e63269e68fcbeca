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
    // Takes the title's place while shown (the contacts tab's account island).
    property alias overTitle: overTitleSlot.data
    property bool titleCovered: false
    default property alias body: bodyArea.data

    Item {
        id: titleBar
        width: parent.width
        height: 64
        Text {
            objectName: "tab-title"
            anchors { left: parent.left; leftMargin: 20; right: actionRow.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            textFormat: Text.PlainText
            text: tabPage.title + tabPage.connectionMark
            // A long title (German, Arabic) beside many actions gets smaller first.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 16
            elide: Text.ElideRight
            font.pixelSize: 24 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
            opacity: tabPage.titleCovered ? 0 : 1
            Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        }
        Item {
            id: overTitleSlot
            anchors { left: parent.left; leftMargin: 12; right: actionRow.left; rightMargin: 8; top: parent.top; bottom: parent.bottom }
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
