import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The moments column of the home: header with the refresh button, then the
// timeline of the current sub-account, newest first.
Item {
    id: column
    objectName: "moments"
    required property QtObject model

    DesktopListHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: column.model.title
        actions: Text {
            objectName: "moments-refresh"
            textFormat: Text.PlainText
            text: "⟳"
            font.pixelSize: 20
            color: AppTheme.onSurfaceVariant
            HoverHandler { id: refreshHover }
            ToolTip.visible: refreshHover.hovered
            ToolTip.delay: 400
            ToolTip.text: L10n.t("刷新")
            TapHandler { onTapped: column.model.refresh() }
            Accessible.role: Accessible.Button
            Accessible.name: L10n.t("刷新")
            Accessible.onPressAction: column.model.refresh()
        }
    }
    ListView {
        id: list
        objectName: "moments-rows"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        clip: true
        model: column.model.rows
        delegate: MomentRow {
            required property var modelData
            width: ListView.view.width
            row: modelData
            onMenuAsked: (at) => column.model.openMenu(modelData.id, modelData.author, at)
        }
    }
    DesktopEmpty {
        objectName: "moments-empty"
        visible: column.model.rows.length === 0
        anchors.centerIn: parent
        wrapWidth: column.width - 64
        icon: "🌅"
        text: column.model.emptyText
    }
}
