import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A page of scrolling content with one action pinned to the bottom on the
// surface colour, a thin line above it.
Item {
    id: layout
    default property alias content: column.data
    property alias action: actionArea.data
    property real bottomInset: 0

    Flickable {
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: actionArea.top }
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        Column {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
        }
    }
    Rectangle {
        id: actionBackground
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: actionArea.height + 12 + Math.max(16, layout.bottomInset)
        color: AppTheme.surface
        Rectangle { width: parent.width; height: 0.5; color: AppTheme.outlineVariant }
    }
    Item {
        id: actionArea
        x: 16
        width: parent.width - 32
        y: parent.height - height - Math.max(16, layout.bottomInset)
        height: childrenRect.height
        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i) children[i].width = Qt.binding(() => actionArea.width)
        }
    }
}
