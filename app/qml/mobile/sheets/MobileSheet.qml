import QtQuick
import Sorvani.App

// A modal sheet from the bottom of the phone's window: a drag handle, the
// content under it; a tap above it, Escape or a drag down dismisses it.
FocusScope {
    id: sheet
    default property alias content: body.data
    property int sideMargin: 24
    signal dismissed()
    Keys.onEscapePressed: sheet.dismissed()

    Rectangle {
        anchors.fill: parent
        color: "#66000000"
        MouseArea { anchors.fill: parent; onClicked: sheet.dismissed() }
    }
    Rectangle {
        id: panel
        objectName: "mobile-sheet"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        anchors.bottomMargin: -drag.translation.y * (drag.translation.y > 0 ? 1 : 0) - 20
        height: Math.min(sheet.height - 40 + 20, handle.y + handle.height + 16 + body.height + 16 + 20)
        radius: 20
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "white"
        MouseArea { anchors.fill: parent }
        Rectangle {
            id: handle
            objectName: "mobile-sheet-handle"
            y: 11
            anchors.horizontalCenter: parent.horizontalCenter
            width: 65
            height: 7
            radius: 3.5
            color: AppTheme.outlineVariant
            DragHandler {
                id: drag
                target: null
                yAxis.enabled: true
                xAxis.enabled: false
                onActiveChanged: if (!active && translation.y > 80) sheet.dismissed()
            }
        }
        Item {
            id: body
            anchors { left: parent.left; right: parent.right; top: handle.bottom; topMargin: 16 }
            anchors.leftMargin: sheet.sideMargin
            anchors.rightMargin: sheet.sideMargin
            height: childrenRect.height
        }
    }
}
