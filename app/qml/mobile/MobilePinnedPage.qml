import QtQuick
import Sorvani.App

// A pushed page of the phone whose action stays at the bottom: the bar
// with its title in the middle, the content scrolling above what is pinned.
Rectangle {
    id: page
    property string title
    property alias actions: bar.actions
    default property alias content: column.data
    property alias pinned: pinnedColumn.data
    signal back()
    color: AppTheme.dark ? AppTheme.surface : "white"

    MobileAppBar { id: bar; width: parent.width; color: page.color; centredTitle: true; title: page.title; onBack: page.back() }
    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: pinnedColumn.top; bottomMargin: 12 }
        contentHeight: column.implicitHeight + 28
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: column
            x: 20
            y: 12
            width: page.width - 40
            spacing: 12
        }
    }
    Column {
        id: pinnedColumn
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 20 }
        spacing: 8
    }
}
