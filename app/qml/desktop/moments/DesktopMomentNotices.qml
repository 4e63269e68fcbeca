import QtQuick
import QtQuick.Layouts
import Sorvani.App

// The likes and comments that reached the account, newest first; a row
// whose moment is known opens it.
Rectangle {
    id: page
    objectName: "moment-notices"
    required property MomentNoticesModel model
    color: AppTheme.desktopPanel

    PanelHeader {
        id: header
        width: parent.width
        title: page.model.title
    }
    MomentNoticesList {
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        model: page.model
    }
}
