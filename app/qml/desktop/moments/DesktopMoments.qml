import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The moments column of the home: header with the notices, refresh and
// compose buttons, the unread notices pill, then the timeline of the
// current sub-account, newest first; the moment shown in the pane is marked.
Item {
    id: column
    objectName: "moments"
    required property MomentsPaneModel model
    // The home's pane key, for the marked row.
    property var paneKey: []

    component HeaderButton: Text {
        id: headerButton
        property string tip
        signal activated()
        textFormat: Text.PlainText
        font.pixelSize: 18
        color: AppTheme.onSurfaceVariant
        HoverHandler { id: buttonHover; cursorShape: Qt.PointingHandCursor }
        ToolTip.visible: buttonHover.hovered
        ToolTip.delay: 400
        ToolTip.text: tip
        TapHandler { onTapped: headerButton.activated() }
        Accessible.role: Accessible.Button
        Accessible.name: tip
        Accessible.onPressAction: headerButton.activated()
    }

    DesktopListHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: column.model.title
        actions: Row {
            spacing: 14
            HeaderButton {
                objectName: "moment-notices-entry"
                text: "🔔"
                tip: L10n.t("消息||朋友圈")
                onActivated: column.model.openNotices()
            }
            HeaderButton {
                objectName: "moments-refresh"
                text: "⟳"
                tip: L10n.t("刷新")
                onActivated: column.model.refresh()
            }
            HeaderButton {
                objectName: "moments-compose"
                text: "✎"
                tip: L10n.t("发朋友圈")
                onActivated: column.model.openComposer()
            }
        }
    }
    ListView {
        id: list
        objectName: "moments-rows"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        clip: true
        model: column.model.rows
        header: Item {
            width: ListView.view.width
            height: column.model.unreadNotices > 0 ? pill.height + 16 : 0
            MomentNoticesPill {
                id: pill
                visible: column.model.unreadNotices > 0
                anchors.centerIn: parent
                avatar: column.model.pillAvatar
                text: column.model.pillText
                onTapped: column.model.openUnreadNotices()
            }
        }
        delegate: MomentRow {
            width: ListView.view.width
            selected: column.paneKey.length === 2 && column.paneKey[0] === "moment" && column.paneKey[1] === row.id
            onTapped: column.model.openMoment(row.id)
            onMenuAsked: (at) => column.model.openMenu(row.id, row.author, at)
        }
    }
    EmptyState {
        objectName: "moments-empty"
        visible: column.model.rows.count === 0 && column.model.unreadNotices === 0
        anchors.centerIn: parent
        wrapWidth: column.width - 64
        icon: "🌅"
        text: column.model.emptyText
    }
}
