import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A standard pane page: header, a scrolling column at most 640 wide, an
// optional bottom bar.
Rectangle {
    id: page
    property string title
    property bool canGoBack: false
    property bool canClose: false
    property alias actions: header.actions
    property alias bottomBar: bottomSlot.data
    // false: the bottom bar takes no room, whatever it holds.
    property bool bottomBarShown: true
    default property alias children: column.data
    signal back()
    signal close()

    color: AppTheme.desktopPanel
    Behavior on color { ColorAnimation { duration: 200 } }

    PanelHeader {
        id: header
        width: parent.width
        title: page.title
        canGoBack: page.canGoBack
        canClose: page.canClose
        onBack: page.back()
        onClose: page.close()
    }
    ScrollView {
        anchors.top: header.bottom
        anchors.bottom: bottom.top
        width: parent.width
        contentWidth: availableWidth
        Column {
            id: column
            width: Math.min(640, parent.width)
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 16
            bottomPadding: 16
        }
    }
    Rectangle {
        id: bottom
        anchors.bottom: parent.bottom
        width: parent.width
        height: page.bottomBarShown && bottomSlot.children.length > 0 ? bottomSlot.childrenRect.height + 24 : 0
        visible: height > 0
        color: "transparent"
        Rectangle { width: parent.width; height: 1; color: AppTheme.desktopBorder }
        Item { id: bottomSlot; anchors.centerIn: parent; width: Math.min(600, parent.width - 40); height: childrenRect.height }
    }
}
