import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The messages tab's list over the chat list's model: the search field and
// the filter chips, the group invitations (answered by their buttons) and
// drafts, then one row per thread, group or broadcast, newest first, each
// sliding aside to "删除" (as does an accepted invitation); the empty state
// leads to the contacts.
Item {
    id: chatList
    objectName: "mobile-chat-list"
    required property ChatListModel model
    // A search or a filter leaves out rows: an empty list is not the empty state.
    readonly property bool narrowed: model.search !== "" || model.filter !== "all"
    signal openContacts()

    Column {
        objectName: "mobile-chat-list-empty"
        visible: chatList.model.empty && !chatList.narrowed
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 8
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 84; height: 84; radius: 42
            color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "#E4E6E9"
            Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "💬"; font.pixelSize: 40 }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: L10n.t("还没有消息")
            font.pixelSize: 20 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: L10n.t("从联系人选一个人开始聊天")
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.outline
        }
        Item { width: 1; height: 12 }
        FilledButton {
            objectName: "mobile-open-contacts"
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.t("去联系人")
            onClicked: chatList.openContacts()
        }
    }

    Text {
        objectName: "mobile-chat-list-none"
        visible: chatList.model.empty && chatList.narrowed
        anchors.horizontalCenter: parent.horizontalCenter
        y: 140
        textFormat: Text.PlainText
        text: chatList.model.emptyText
        font.pixelSize: 14 * AppTheme.textScale
        color: AppTheme.outline
    }

    ListView {
        id: rows
        objectName: "mobile-chat-rows"
        anchors.fill: parent
        bottomMargin: 90
        clip: true
        model: chatList.model
        // No current row: the view would give the new current row the focus
        // whenever the search changes the rows, taking it from the search field.
        currentIndex: -1
        header: Column {
            width: ListView.view.width
            visible: !chatList.model.empty || chatList.narrowed
            height: visible ? implicitHeight : 0
            topPadding: 4
            bottomPadding: 4
            // The phone's form: a filled pill at the rows' 16 px margins,
            // the chips in the primary colour when chosen.
            SearchBox {
                objectName: "mobile-chat-search"
                width: parent.width
                implicitHeight: 52
                hint: L10n.t("搜索")
                fill: AppTheme.dark ? AppTheme.surfaceContainerHighest : "white"
                sideMargin: 16
                fillRadius: 22
                fontSize: 15
                onTextChanged: chatList.model.search = text
            }
            FilterChips {
                objectName: "mobile-chat-filters"
                width: parent.width
                items: chatList.model.filters
                selected: chatList.model.filter
                chipColor: AppTheme.dark ? AppTheme.surfaceContainerHighest : "white"
                selectedColor: AppTheme.primary
                selectedTextColor: AppTheme.onPrimary
                sideMargin: 16
                chipHeight: 34
                fontSize: 14
                onChanged: (value) => chatList.model.filter = value
            }
        }
        delegate: SwipeActionRow {
            id: swipeRow
            required property int index
            required property var model
            // An invitation opens nothing: it is named by its place.
            readonly property string rowName: swipeRow.model.paneKey.length > 0 ? swipeRow.model.paneKey.join("-")
                                                                                : swipeRow.model.kind + "-" + swipeRow.index
            objectName: "chat-swipe-" + rowName
            width: ListView.view.width
            height: swipeRow.model.kind === "invite" ? 92 : 72
            // The invite role joins the binding: an answered invitation can go.
            swipeEnabled: swipeRow.model.invite === "accepted" || chatList.model.canDelete(index)
            background: AppTheme.dark ? AppTheme.surface : "white"
            onDestructiveTapped: chatList.model.deleteRow(swipeRow.index)
            Item {
            id: row
            readonly property int index: swipeRow.index
            readonly property var model: swipeRow.model
            objectName: "chat-row-" + swipeRow.rowName
            width: swipeRow.width
            height: swipeRow.height
            Accessible.role: Accessible.ListItem
            Accessible.name: row.model.title
            readonly property bool iconRow: row.model.kind === "invite" || row.model.kind === "draft"

            ChatAvatar {
                id: avatar
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                avatarRadius: 26
                visible: !row.iconRow
                seed: row.model.avatar.seed
                label: row.model.avatar.label
                picked: row.model.avatar.picked
                picture: row.model.avatar.picture
            }
            // Invitations and drafts: their icon on the primary colour.
            Rectangle {
                objectName: "chat-row-icon-avatar"
                visible: row.iconRow
                anchors.fill: avatar
                radius: width / 2
                color: AppTheme.primary
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: row.model.avatar.label
                    font.pixelSize: 24
                    color: AppTheme.onPrimary
                }
            }
            Row {
                objectName: "chat-row-invite-buttons"
                visible: row.model.invite === "pending"
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                spacing: 8
                TextButton {
                    objectName: "chat-row-decline"
                    text: L10n.t("拒绝")
                    enabled: !row.model.busy
                    onClicked: chatList.model.answerInvite(row.index, false)
                }
                ConfirmButton {
                    objectName: "chat-row-accept"
                    text: L10n.t("同意")
                    enabled: !row.model.busy
                    onClicked: chatList.model.answerInvite(row.index, true)
                }
            }
            Text {
                id: time
                anchors { right: parent.right; rightMargin: 16; top: avatar.top; topMargin: 4 }
                textFormat: Text.PlainText
                text: row.model.time
                font.pixelSize: 12 * AppTheme.textScale
                color: AppTheme.outline
            }
            Row {
                id: titleLine
                anchors { left: avatar.right; leftMargin: 12; top: avatar.top; topMargin: 2 }
                // From after the avatar to before the time or the invitation's buttons, either way round.
                width: (row.model.invite === "pending" ? row.width - 170 : row.width - time.width - 16) - (avatar.width + 28) - 8
                spacing: 6
                Text {
                    objectName: "chat-row-title"
                    width: Math.min(implicitWidth, titleLine.width - (tag.visible ? tag.width + 6 : 0))
                    textFormat: Text.PlainText
                    text: row.model.title + (row.model.muted ? " 🔕" : "")
                    elide: Text.ElideRight
                    font.pixelSize: 16 * AppTheme.textScale
                    font.weight: Font.DemiBold
                    color: AppTheme.onSurface
                }
                KindTag {
                    id: tag
                    objectName: "chat-row-tag"
                    visible: row.model.tag !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    label: row.model.tag
                }
            }
            // One line with its emoji in colour; an invitation's two lines hold no emoji of the sender's.
            EmojiLine {
                objectName: "chat-row-preview"
                visible: row.model.kind !== "invite"
                anchors { left: titleLine.left; top: titleLine.bottom; topMargin: 4; right: badge.left; rightMargin: 8 }
                fullText: row.model.preview
                font.pixelSize: 14 * AppTheme.textScale
                color: row.model.previewAlert ? AppTheme.error : AppTheme.outline
            }
            Text {
                objectName: "chat-row-invite-text"
                visible: row.model.kind === "invite"
                anchors { left: titleLine.left; top: titleLine.bottom; topMargin: 4; right: badge.left }
                anchors.rightMargin: row.model.invite === "pending" ? 170 : 8
                textFormat: Text.PlainText
                text: row.model.preview
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                font.pixelSize: 14 * AppTheme.textScale
                color: row.model.previewAlert ? AppTheme.error : AppTheme.outline
            }
            Rectangle {
                id: badge
                objectName: "chat-row-badge"
                visible: row.model.unread > 0
                anchors { right: parent.right; rightMargin: 16; top: time.bottom; topMargin: 6 }
                width: visible ? Math.max(20, badgeText.implicitWidth + 10) : 0
                height: 20
                radius: 10
                color: row.model.muted ? AppTheme.outline : AppTheme.error
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: String(row.model.unread)
                    font.pixelSize: 11
                    font.bold: true
                    color: AppTheme.onError
                }
            }
            Rectangle {
                anchors { left: titleLine.left; right: parent.right; bottom: parent.bottom }
                height: 0.5
                color: AppTheme.outlineVariant
            }
            HoldArea {
                anchors.fill: parent
                z: -1
                onTapped: chatList.model.open(row.index)
                onHeld: chatList.openMenu(row.index, row.mapToItem(null, 40, row.height / 2))
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: (eventPoint) => chatList.openMenu(row.index, row.mapToItem(null, eventPoint.position.x, eventPoint.position.y))
            }
            }
        }
    }

    // A held or right-clicked row: the list's own menu (delete and the rest).
    function openMenu(index, at) {
        const menu = WindowUi.openMenu(at.x, at.y, chatList.model.menuEntries(index))
        if (menu) menu.chosen.connect(entry => chatList.model.chooseMenu(index, entry))
    }
}
