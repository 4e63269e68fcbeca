import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The calls column of the home: header with the new voice call, then the
// call records of the current sub-account, newest first.
Item {
    id: column
    objectName: "calls"
    required property CallsPaneListModel model

    DesktopListHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: column.model.title
        actions: Text {
            objectName: "calls-new-call"
            textFormat: Text.PlainText
            text: "📞＋"
            font.pixelSize: 20
            color: AppTheme.onSurfaceVariant
            HoverHandler { id: newCallHover }
            ToolTip.visible: newCallHover.hovered
            ToolTip.delay: 400
            ToolTip.text: column.model.newCallLabel
            TapHandler { onTapped: column.model.newCall() }
            Accessible.role: Accessible.Button
            Accessible.name: column.model.newCallLabel
            Accessible.onPressAction: column.model.newCall()
        }
    }
    ListView {
        id: list
        objectName: "calls-rows"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        clip: true
        model: column.model
        delegate: CallLogRow {
            width: ListView.view.width
            onTapped: column.model.open(index)
            onCallBack: column.model.callBack(index)
            menuEntries: column.model.menuEntries
            onMenuChosen: column.model.remove(index)
        }
    }
    EmptyState {
        objectName: "calls-empty"
        visible: column.model.empty
        anchors.centerIn: parent
        wrapWidth: column.width - 64
        icon: "📞"
        text: column.model.emptyText
    }
}
