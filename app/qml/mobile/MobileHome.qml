import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// The mobile home: the contacts, calls and messages tabs of the current
// account behind the floating bottom bar, the identity button, and in the
// "标签页" style the account bar above the pages.
Rectangle {
    id: home
    objectName: "mobile-home"
    required property ScreenPages screenPages
    required property MobilePages mobilePages
    property MobileHomeModel model: mobilePages.newMobileHome(home)
    color: AppTheme.dark ? AppTheme.surface : "#F2F3F5"

    AccountBar {
        id: accountBar
        visible: home.model.accountBar && !home.model.noAccount
        width: parent.width
        height: visible ? 42 : 0
        tabs: home.model.accountTabs
        otherUnread: home.model.otherUnread
        onIdentityTapped: switcher.open()
        onTabTapped: (uid) => home.model.switchTo(uid)
    }

    MobileNoAccount {
        visible: home.model.noAccount
        anchors.fill: parent
        onAddAccount: home.model.home.open(["add-account"])
    }

    // The three pages stay alive side by side; a new account makes them afresh.
    Loader {
        id: pages
        active: !home.model.noAccount
        anchors { left: parent.left; right: parent.right; top: accountBar.bottom; bottom: parent.bottom }
        property string madeFor: ""
        Connections {
            target: home.model
            function onChanged() {
                if (pages.madeFor === home.model.accountUid) return
                pages.madeFor = home.model.accountUid
                pages.sourceComponent = null
                pages.sourceComponent = tabPages
            }
        }
        Component.onCompleted: { madeFor = home.model.accountUid; sourceComponent = tabPages }
    }

    Component {
        id: tabPages
        StackLayout {
            currentIndex: home.model.tab
            MobileTabPage {
                objectName: "mobile-contacts-tab"
                title: L10n.t("联系")
                titleCovered: contacts.islandShown
                overTitle: Loader {
                    active: !!contacts.account
                    height: parent.height
                    width: parent.width
                    sourceComponent: Item {
                        AccountIsland {
                            model: contacts.account
                            shown: contacts.islandShown
                        }
                    }
                }
                actions: [
                    ReceivedEntry { homeModel: home.model.home },
                    ReceivedEntry { homeModel: home.model.home; notes: true },
                    MobileMomentsEntry { homeModel: home.model.home },
                    ToolButton {
                        flat: true
                        background: Rectangle { radius: 18; color: parent.down ? AppTheme.desktopHover : "transparent" }
                        objectName: "mobile-favorites-entry"
                        text: "⭐"
                        font.pixelSize: 20
                        ToolTip.text: L10n.t("收藏")
                        ToolTip.visible: hovered
                        Accessible.name: L10n.t("收藏")
                        onClicked: home.model.home.open(["favorites"])
                    },
                    ToolButton {
                        flat: true
                        background: Rectangle { radius: 18; color: parent.down ? AppTheme.desktopHover : "transparent" }
                        objectName: "mobile-contact-search"
                        text: "🔍"
                        font.pixelSize: 18
                        ToolTip.text: L10n.t("搜索")
                        ToolTip.visible: hovered
                        Accessible.name: L10n.t("搜索")
                        onClicked: home.model.home.open(["contact-search"])
                    },
                    ToolButton {
                        flat: true
                        background: Rectangle { radius: 18; color: parent.down ? AppTheme.desktopHover : "transparent" }
                        objectName: "mobile-add-friend"
                        text: "👤＋"
                        font.pixelSize: 18
                        ToolTip.text: L10n.t("加好友")
                        ToolTip.visible: hovered
                        Accessible.name: L10n.t("加好友")
                        onClicked: contacts.model.addFriend()
                    }
                ]
                MobileContacts {
                    id: contacts
                    anchors.fill: parent
                    screenPages: home.screenPages
                    mobilePages: home.mobilePages
                    homeModel: home.model.home
                }
            }
            MobileTabPage {
                objectName: "mobile-calls-tab"
                title: L10n.t("通话")
                actions: [
                    ToolButton {
                        flat: true
                        background: Rectangle { radius: 18; color: parent.down ? AppTheme.desktopHover : "transparent" }
                        objectName: "mobile-calls-add"
                        text: "＋"
                        font.pixelSize: 22
                        ToolTip.text: L10n.t("新增通话")
                        ToolTip.visible: hovered
                        onClicked: home.openEntries(this, chats.model.newChatEntries.filter(e => e.value === 3 || e.value === 4), chats.model)
                    },
                    ToolButton {
                        id: editCalls
                        objectName: "call-log-edit"
                        visible: !!calls.model && !calls.model.empty
                        flat: true
                        background: Rectangle { radius: 18; color: parent.down ? AppTheme.desktopHover : "transparent" }
                        text: L10n.t("编辑")
                        ToolTip.text: L10n.t("编辑")
                        ToolTip.visible: hovered
                        Accessible.name: text
                        onClicked: editMenu.open()
                        PopoverMenu {
                            id: editMenu
                            y: editCalls.height
                            x: editCalls.width - width
                            entries: calls.model ? calls.model.editEntries : []
                            onChosen: id => calls.model.edit(id)
                        }
                    }
                ]
                MobileCallLog {
                    id: calls
                    anchors.fill: parent
                    // Pointer handlers take every press under the pointer:
                    // a tap on the edit menu would also tap the row below it.
                    enabled: !editMenu.opened
                    model: home.screenPages.newCalls(home.model.home, calls)
                }
            }
            MobileTabPage {
                objectName: "mobile-messages-tab"
                title: L10n.t("消息")
                connectionMark: chats.model.connection.mark
                actions: [
                    ToolButton {
                        flat: true
                        background: Rectangle { radius: 18; color: parent.down ? AppTheme.desktopHover : "transparent" }
                        objectName: "mobile-new-chat"
                        text: "＋"
                        font.pixelSize: 22
                        ToolTip.text: L10n.t("新增对话")
                        ToolTip.visible: hovered
                        onClicked: home.openEntries(this, chats.model.newChatEntries, chats.model)
                    }
                ]
                MobileChatList {
                    id: chats
                    anchors.fill: parent
                    model: home.screenPages.newChatList(home.model.home, chats)
                    onOpenContacts: home.model.select(0)
                }
            }
        }
    }

    // The new-conversation entries of the chat list, started by that list.
    function openEntries(button, entries, chatList) {
        const at = button.mapToItem(null, 0, button.height)
        const menu = WindowUi.openMenu(at.x, at.y, entries)
        if (menu) menu.chosen.connect(index => chatList.newChat(entries[index].value))
    }

    // The bar floats over the pages, inside the bottom safe area.
    RowLayout {
        id: barFrame
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 12; bottomMargin: 8 }
        height: 58
        spacing: 12
        IdentityButton {
            objectName: "home-identity"
            visible: !home.model.accountBar || home.model.noAccount
            size: 46
            otherUnread: home.model.otherUnread
            onTapped: switcher.open()
        }
        Item {
            visible: !home.model.noAccount
            Layout.fillWidth: true
            Layout.preferredHeight: 58
            MobileBottomBar {
                width: home.model.accountBar ? Math.min(340, parent.width) : parent.width
                anchors.horizontalCenter: parent.horizontalCenter
                items: home.model.tabItems
                onSelected: (index) => home.model.select(index)
            }
        }
        Item { visible: home.model.noAccount; Layout.fillWidth: true }
    }

    // The switcher's sheet, made at each opening.
    Loader {
        id: switcher
        anchors.fill: parent
        z: 1
        active: false
        function open() { active = true }
        // The sheet has the keys while it shows: Escape closes it.
        onLoaded: item.forceActiveFocus()
        onActiveChanged: if (!active) home.forceActiveFocus()
        sourceComponent: MobileAccountSwitcher {
            model: home.screenPages.newAccountSwitcher()
            onDismissed: switcher.active = false
            onAddAccount: { switcher.active = false; home.model.home.open(["add-account"]) }
            onOpenSettings: { switcher.active = false; home.model.home.open(["settings"]) }
            onOpenInfo: uid => { switcher.active = false; home.model.home.open(["account-info", uid]) }
        }
    }
}
