import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The contacts column of the home: header with "加好友", search, then the
// recovery requests, the requests and disconnected entries and the friends
// of the current sub-account.
Item {
    id: column
    objectName: "contacts"
    required property ContactListModel model
    function focusSearch() { search.focusField() }

    DesktopListHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: column.model.title
        actions: Text {
            objectName: "contacts-add-friend"
            textFormat: Text.PlainText
            text: "👤＋"
            font.pixelSize: 20
            color: AppTheme.onSurfaceVariant
            HoverHandler { id: addHover }
            ToolTip.visible: addHover.hovered
            ToolTip.delay: 400
            ToolTip.text: L10n.t("加好友")
            TapHandler { onTapped: column.model.addFriend() }
            Accessible.role: Accessible.Button
            Accessible.name: L10n.t("加好友")
            Accessible.onPressAction: column.model.addFriend()
        }
    }
    SearchBox {
        id: search
        objectName: "contacts-search"
        anchors { left: parent.left; right: parent.right; top: header.bottom }
        hint: L10n.t("搜索")
        onTextChanged: column.model.search = text
    }
    ListView {
        id: list
        objectName: "contacts-rows"
        anchors { left: parent.left; right: parent.right; top: search.bottom; bottom: parent.bottom }
        clip: true
        model: column.model
        footer: EmptyState {
            objectName: "contacts-empty"
            visible: column.model.noContacts
            height: visible ? implicitHeight : 0
            width: ListView.view ? ListView.view.width : 0
            text: column.model.emptyText
        }
        delegate: Item {
            id: cell
            required property int index
            required property var model
            readonly property bool heading: cell.model.kind === "section"
            objectName: "contact-row-" + (cell.model.paneKey.length > 0 ? cell.model.paneKey.join("-")
                                                                        : cell.model.kind + "-" + cell.index)
            width: ListView.view.width
            height: heading ? section.implicitHeight : row.implicitHeight

            SectionTitle {
                id: section
                visible: cell.heading
                title: cell.model.title
                trailing: TextButton {
                    objectName: "contacts-confirm-all"
                    visible: cell.model.action !== ""
                    text: cell.model.action
                    onClicked: column.model.confirmAll()
                }
            }
            ListRow {
                id: row
                objectName: "contact-row-body"
                visible: !cell.heading
                width: parent.width
                leading: Item {
                    width: 48
                    height: 48
                    ChatAvatar {
                        visible: cell.model.kind !== "entry"
                        avatarRadius: 24
                        seed: cell.model.avatar.seed ?? ""
                        label: cell.model.avatar.label ?? ""
                        picked: cell.model.avatar.picked ?? ""
                        picture: cell.model.avatar.picture
                    }
                    // An entry: its icon in the primary colour on a tint of it.
                    Rectangle {
                        visible: cell.model.kind === "entry"
                        anchors.fill: parent
                        radius: 24
                        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                        Text {
                            anchors.centerIn: parent
                            text: cell.model.icon
                            textFormat: Text.PlainText
                            font.pixelSize: 22
                            color: AppTheme.primary
                        }
                    }
                }
                title: cell.model.title
                subtitle: cell.model.subtitle
                trailingText: cell.model.time
                unread: cell.model.badge
                selected: cell.model.selected
                menuEntries: column.model.menuEntries(cell.index)
                onTapped: column.model.open(cell.index)
                onMenuChosen: (entry) => column.model.chooseMenu(cell.index, entry)
                hasSecondLineMark: cell.model.kind === "recovery"
                secondLineMark: Button {
                    objectName: "contacts-confirm-recovery"
                    text: L10n.t("确认")
                    font.pixelSize: 13 * AppTheme.textScale
                    onClicked: column.model.confirmRecovery(cell.index)
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: parent.text
                        font: parent.font
                        color: AppTheme.primary
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        implicitWidth: 56
                        implicitHeight: 28
                        radius: 14
                        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b,
                                       parent.hovered ? 0.2 : 0.12)
                    }
                }
            }
        }
    }
}
