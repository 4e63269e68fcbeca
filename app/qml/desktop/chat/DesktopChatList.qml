import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The Messages column of the home: header with the new-conversation menu,
// search, filter chips, then the invitations, drafts and conversations of
// the current sub-account.
Item {
    id: column
    objectName: "chat-list"
    required property ChatListModel model
    function focusSearch() { search.focusField() }

    DesktopListHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: column.model.title
        mark: column.model.connection.mark
        actions: Text {
            id: newChat
            objectName: "chat-list-new"
            textFormat: Text.PlainText
            text: "✚"
            font.pixelSize: 22
            color: AppTheme.onSurfaceVariant
            property bool menuOpen: false
            HoverHandler { id: newChatHover }
            SideToolTip { visible: newChatHover.hovered && !newChat.menuOpen; text: L10n.t("新增对话") }
            Accessible.role: Accessible.Button
            Accessible.name: L10n.t("新增对话")
            TapHandler {
                onTapped: {
                    const entries = column.model.newChatEntries
                    const at = newChat.mapToItem(null, 0, newChat.height)
                    const menu = WindowUi.openMenu(at.x, at.y, entries)
                    if (!menu) return
                    menu.chosen.connect((index) => column.model.newChat(entries[index].value))
                    newChat.menuOpen = true
                    menu.closed.connect(() => newChat.menuOpen = false)
                }
            }
        }
    }
    SearchBox {
        id: search
        objectName: "chat-list-search"
        anchors { left: parent.left; right: parent.right; top: header.bottom }
        hint: L10n.t("搜索")
        onTextChanged: column.model.search = text
    }
    FilterChips {
        id: filters
        objectName: "chat-list-filters"
        anchors { left: parent.left; right: parent.right; top: search.bottom }
        items: column.model.filters
        selected: column.model.filter
        onChanged: (value) => column.model.filter = value
    }
    EmptyState {
        objectName: "chat-list-empty"
        visible: column.model.empty
        anchors { horizontalCenter: parent.horizontalCenter; top: filters.bottom; topMargin: 80 }
        icon: "💬"
        text: column.model.emptyText
    }
    ListView {
        id: list
        objectName: "chat-list-rows"
        anchors { left: parent.left; right: parent.right; top: filters.bottom; topMargin: 4; bottom: parent.bottom }
        clip: true
        model: column.model
        delegate: ListRow {
            id: row
            required property int index
            required property var model
            objectName: "chat-row-" + row.model.paneKey.join("-")
            width: ListView.view.width
            leading: Item {
                readonly property string kind: row.model.kind
                width: 48
                height: 48
                ChatAvatar {
                    visible: parent.kind !== "broadcast" && parent.kind !== "invite" && parent.kind !== "draft"
                    avatarRadius: 24
                    seed: row.model.avatar.seed
                    label: row.model.avatar.label
                    picked: row.model.avatar.picked
                    picture: row.model.avatar.picture
                }
                BroadcastAvatar {
                    objectName: "chat-row-broadcast-avatar"
                    visible: parent.kind === "broadcast"
                    size: 24
                }
                // Invitations and drafts: their icon on the primary colour.
                Rectangle {
                    objectName: "chat-row-icon-avatar"
                    visible: parent.kind === "invite" || parent.kind === "draft"
                    width: 48
                    height: 48
                    radius: 24
                    color: AppTheme.primary
                    Text {
                        anchors.centerIn: parent
                        text: row.model.avatar.label
                        textFormat: Text.PlainText
                        font.pixelSize: 22
                        color: AppTheme.onPrimary
                    }
                }
            }
            title: row.model.title
            titleExtras: [
                Text {
                    objectName: "chat-row-muted"
                    visible: row.model.muted
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    text: "🔕"
                    textFormat: Text.PlainText
                    color: AppTheme.outline
                    font.pixelSize: 15
                },
                KindTag {
                    objectName: "chat-row-tag"
                    visible: row.model.tag !== ""
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    label: row.model.tag
                }
            ]
            subtitle: row.model.preview
            hasSubtitle: true
            subtitleColor: row.model.previewAlert ? AppTheme.error : AppTheme.outline
            trailingText: row.model.time
            unread: row.model.unread
            selected: row.model.selected
            menuEntries: column.model.menuEntries(row.index)
            onTapped: column.model.open(row.index)
            onMenuChosen: (entry) => column.model.chooseMenu(row.index, entry)

            hasTrailing: row.model.invite === "pending"
            trailingBelow: true
            trailing: Row {
                objectName: "chat-row-invite-buttons-" + row.index
                spacing: 8
                TextButton {
                    objectName: "chat-row-invite-decline-" + row.index
                    text: L10n.t("拒绝")
                    enabled: !row.model.busy
                    onClicked: column.model.answerInvite(row.index, false)
                }
                ConfirmButton {
                    objectName: "chat-row-invite-accept-" + row.index
                    text: L10n.t("同意")
                    enabled: !row.model.busy
                    onClicked: column.model.answerInvite(row.index, true)
                }
            }
        }
    }
}
