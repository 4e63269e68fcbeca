import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The home once an identity is current: the rail, the list column of the
// chosen section and the right pane; the no-account view while the identity
// has no open account.
Rectangle {
    id: home
    objectName: "home"
    required property ScreenPages screenPages
    required property DesktopPages desktopPages
    property HomeModel model: desktopPages.newHome()
    color: AppTheme.desktopPanel
    focus: true
    Keys.onEscapePressed: home.model.close()
    Shortcut {
        sequence: StandardKey.Find
        enabled: home.model.section === "chats" && chatList.item !== null
        onActivated: chatList.item.focusSearch()
    }
    Shortcut {
        sequence: StandardKey.Find
        enabled: home.model.section === "contacts" && contactList.item !== null
        onActivated: contactList.item.focusSearch()
    }

    Rectangle {
        id: rail
        objectName: "home-rail"
        width: 64
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        color: AppTheme.desktopRail
        Column {
            anchors { top: parent.top; topMargin: 12; horizontalCenter: parent.horizontalCenter }
            Repeater {
                model: home.model.railItems.filter(item => item.section !== "settings")
                delegate: RailButton {
                    required property var modelData
                    objectName: "rail-" + modelData.section
                    icon: modelData.icon
                    label: modelData.label
                    badge: modelData.badge
                    selected: home.model.highlighted === modelData.section
                    // Below the list column's header, whose title it would cover.
                    tipClearTop: 60
                    onTapped: home.model.select(modelData.section)
                }
            }
        }
        Column {
            anchors { bottom: parent.bottom; bottomMargin: 12; horizontalCenter: parent.horizontalCenter }
            spacing: 8
            RailButton {
                objectName: "rail-identity"
                icon: "🪪"
                label: L10n.t("切换账号")
                onTapped: switcher.open()
            }
            RailButton {
                objectName: "rail-settings"
                icon: "⚙"
                label: L10n.t("设置")
                selected: home.model.highlighted === "settings"
                onTapped: home.model.select("settings")
            }
        }
    }
    Rectangle {
        id: railDivider
        anchors { left: rail.right; top: parent.top; bottom: parent.bottom }
        width: 1
        color: AppTheme.desktopBorder
    }

    Item {
        anchors { left: railDivider.right; right: parent.right; top: parent.top; bottom: parent.bottom }

        NoAccountView {
            anchors.fill: parent
            visible: home.model.noAccount
            onAddAccount: addAccount.open()
        }

        Item {
            anchors.fill: parent
            visible: !home.model.noAccount
            Rectangle {
                id: listColumn
                objectName: "home-list-" + home.model.section
                width: home.model.listColumnWidth(home.width)
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                color: AppTheme.desktopPanel
                Loader {
                    id: chatList
                    objectName: "home-chat-list"
                    // A fresh list (search, filter, scroll) for each sub-account.
                    property string accountUid: home.model.accountUid
                    onAccountUidChanged: { sourceComponent = null; sourceComponent = chatListPage }
                    anchors.fill: parent
                    active: home.model.section === "chats" && home.model.accountUid !== ""
                    sourceComponent: chatListPage
                    Component {
                        id: chatListPage
                        DesktopChatList { id: chatListColumn; model: home.screenPages.newChatList(home.model, chatListColumn) }
                    }
                }
                Loader {
                    id: contactList
                    objectName: "home-contact-list"
                    // A fresh column (search, scroll) for each sub-account.
                    property string accountUid: home.model.accountUid
                    onAccountUidChanged: { sourceComponent = null; sourceComponent = contactListPage }
                    anchors.fill: parent
                    active: home.model.section === "contacts" && home.model.accountUid !== ""
                    sourceComponent: contactListPage
                    Component {
                        id: contactListPage
                        DesktopContacts { id: contactsColumn; model: home.desktopPages.newContacts(home.model, contactsColumn) }
                    }
                }
                Loader {
                    id: settingsList
                    objectName: "home-settings-list"
                    // A fresh list for each sub-account, and one for none.
                    property string accountUid: home.model.accountUid
                    onAccountUidChanged: { sourceComponent = null; sourceComponent = settingsListPage }
                    anchors.fill: parent
                    active: home.model.section === "settings"
                    sourceComponent: settingsListPage
                    Component {
                        id: settingsListPage
                        DesktopSettingsList { id: settingsColumn; model: home.desktopPages.newSettingsList(home.model, settingsColumn) }
                    }
                }
                Loader {
                    id: momentList
                    objectName: "home-moment-list"
                    // A fresh column for each sub-account.
                    property string accountUid: home.model.accountUid
                    onAccountUidChanged: { sourceComponent = null; sourceComponent = momentListPage }
                    anchors.fill: parent
                    active: home.model.section === "moments" && home.model.accountUid !== ""
                    sourceComponent: momentListPage
                    Component {
                        id: momentListPage
                        DesktopMoments {
                            id: momentsColumn
                            model: home.screenPages.newMoments(home.model, momentsColumn)
                            paneKey: home.model.paneKey
                        }
                    }
                }
                Loader {
                    id: favoritesList
                    objectName: "home-favorites-list"
                    // A fresh column (search, filter) for each sub-account.
                    property string accountUid: home.model.accountUid
                    onAccountUidChanged: { sourceComponent = null; sourceComponent = favoritesListPage }
                    anchors.fill: parent
                    active: home.model.section === "favorites" && home.model.accountUid !== ""
                    sourceComponent: favoritesListPage
                    Component {
                        id: favoritesListPage
                        DesktopFavorites { id: favoritesColumn; model: home.desktopPages.newFavorites(home.model, favoritesColumn) }
                    }
                }
                Loader {
                    id: callsList
                    objectName: "home-calls-list"
                    // A fresh column for each sub-account.
                    property string accountUid: home.model.accountUid
                    onAccountUidChanged: { sourceComponent = null; sourceComponent = callsListPage }
                    anchors.fill: parent
                    active: home.model.section === "calls" && home.model.accountUid !== ""
                    sourceComponent: callsListPage
                    Component {
                        id: callsListPage
                        DesktopCalls { id: callsColumn; model: home.screenPages.newCalls(home.model, callsColumn) }
                    }
                }
                Loader {
                    id: receivedList
                    objectName: "home-received-list"
                    readonly property bool shown: (home.model.section === "links" || home.model.section === "notes")
                                                  && home.model.accountUid !== ""
                    // A fresh column for each sub-account and each of the two lists.
                    property string madeFor: home.model.accountUid + "/" + home.model.section
                    onMadeForChanged: { sourceComponent = null; sourceComponent = receivedListPage }
                    anchors.fill: parent
                    active: shown
                    sourceComponent: receivedListPage
                    Component {
                        id: receivedListPage
                        DesktopReceivedColumn {
                            id: receivedColumn
                            model: home.screenPages.newReceivedList(home.model, home.model.section === "notes", receivedColumn)
                        }
                    }
                }
                // The sections whose list column is built; the others show an empty list.
                readonly property var builtSections: [
                    "chats",
                    "calls",
                    "contacts",
                    "moments",
                    "settings",
                    "favorites",
                    "links",
                    "notes",
                ]
                EmptyState {
                    visible: !listColumn.builtSections.includes(home.model.section)
                    anchors.centerIn: parent
                    icon: home.model.railItems.find(item => item.section === home.model.section)?.icon ?? ""
                    text: L10n.t("暂无内容")
                }
            }
            Rectangle {
                id: listDivider
                anchors { left: listColumn.right; top: parent.top; bottom: parent.bottom }
                width: 1
                color: AppTheme.desktopBorder
            }
            Rectangle {
                objectName: "home-pane"
                anchors { left: listDivider.right; right: parent.right; top: parent.top; bottom: parent.bottom }
                color: home.model.paneMaxWidth === 0 ? AppTheme.desktopPanel : AppTheme.desktopRail
                PanePlaceholder { anchors.fill: parent; visible: home.model.paneKey.length === 0 }
                PaneLoader {
                    id: draftPane
                    objectName: "home-draft-pane"
                    homeModel: home.model
                    accepts: (key) => key.length === 2 && key[0] === "draft"
                    page: DesktopGroupDraft {
                        id: draftScreen
                        model: home.screenPages.newDraftPane(home.model, draftPane.openedKey[1], draftScreen)
                    }
                }
                PaneLoader {
                    id: friendPane
                    objectName: "home-friend-pane"
                    homeModel: home.model
                    accepts: (key) => key.length === 2 && key[0] === "friend"
                    page: DesktopFriendInfo {
                        id: friendScreen
                        model: home.desktopPages.newFriendInfo(home.model, friendPane.openedKey[1], friendScreen)
                        feed: home.screenPages.newFriendFeed(home.model, friendPane.openedKey[1], friendScreen)
                    }
                }
                PaneLoader {
                    id: friendFeedPane
                    objectName: "home-friend-feed-pane"
                    homeModel: home.model
                    accepts: (key) => key.length === 2 && (key[0] === "friend-moments" || key[0] === "friend-notes")
                    page: DesktopFriendFeed {
                        id: friendFeedScreen
                        model: home.screenPages.newFriendFeedList(home.model, friendFeedPane.openedKey, friendFeedScreen)
                    }
                }
                PaneLoader {
                    id: feedNotePane
                    objectName: "home-feed-note-pane"
                    homeModel: home.model
                    accepts: (key) => (key.length === 3 && key[0] === "feed-note") || (key.length === 2 && key[0] === "received-note")
                    page: NoteEditor {
                        id: feedNoteScreen
                        model: home.screenPages.newFeedNote(home.model, feedNotePane.openedKey, feedNoteScreen)
                    }
                }
                PaneLoader {
                    id: settingsPane
                    objectName: "home-settings-pane"
                    homeModel: home.model
                    // The settings pages built here; the account, recovery phrase, move and
                    // QR pages under ("settings", name) have their own loaders.
                    accepts: (key) => key.length === 2 && key[0] === "settings"
                                      && ["lang", "theme", "notify", "privacy-settings"].includes(key[1])
                    page: SettingsPane {
                        id: settingsScreen
                        name: settingsPane.openedKey[1]
                        model: home.screenPages.newSettingsPage(settingsPane.openedKey[1], settingsScreen)
                    }
                }
                PaneLoader {
                    id: accountPane
                    objectName: "home-account-pane"
                    homeModel: home.model
                    accepts: (key) => key.length === 2 && key[0] === "settings" && ["account", "mnemonic", "move"].includes(key[1])
                    page: AccountPane { screenPages: home.screenPages; desktopPages: home.desktopPages; homeModel: home.model; page: accountPane.openedKey[1] ?? "" }
                }
                PaneLoader {
                    id: addFriendPane
                    objectName: "home-add-friend-pane"
                    homeModel: home.model
                    accepts: (key) => key.length === 2 && key[0] === "new"
                    page: DesktopAddFriend {
                        id: addFriendScreen
                        model: home.desktopPages.newAddFriend(home.model, addFriendScreen)
                        myQr: home.screenPages.newMyQr(true, addFriendScreen)
                    }
                }
                PaneLoader {
                    id: contactCopyPane
                    objectName: "home-contact-copy-pane"
                    homeModel: home.model
                    accepts: (key) => key.length === 2 && key[0] === "contact-copy-progress"
                    page: ContactCopyProgressPage { screenPages: home.screenPages; uid: contactCopyPane.openedKey[1] }
                }
                PaneLoader {
                    id: myQrPane
                    objectName: "home-my-qr-pane"
                    homeModel: home.model
                    accepts: (key) => key.length === 2 && key[0] === "settings" && key[1] === "qr"
                    page: DesktopMyQrPage {
                        id: myQrScreen
                        model: home.screenPages.newMyQr(false, myQrScreen)
                    }
                }
                PaneLoader {
                    id: requestsPane
                    objectName: "home-requests-pane"
                    homeModel: home.model
                    accepts: (key) => key.length === 1 && key[0] === "requests"
                    page: DesktopRequests { id: requestsScreen; model: home.screenPages.newRequestsPage(requestsScreen) }
                }
                PaneLoader {
                    id: disconnectedPane
                    objectName: "home-disconnected-pane"
                    homeModel: home.model
                    accepts: (key) => key.length === 1 && key[0] === "disconnected"
                    page: DesktopDisconnected { id: disconnectedScreen; model: home.screenPages.newDisconnectedPage(disconnectedScreen) }
                }
                PaneLoader {
                    id: broadcastPane
                    objectName: "home-broadcast-pane"
                    homeModel: home.model
                    accepts: (key) => key.length === 2 && key[0] === "broadcast"
                    page: DesktopBroadcastChatScreen {
                        id: broadcastScreen
                        pane: home.screenPages.newBroadcastPane(home.model, broadcastPane.openedKey[1], broadcastScreen)
                    }
                }
                PaneLoader {
                    id: backupPane
                    objectName: "home-backup-pane"
                    homeModel: home.model
                    readonly property var kinds: ({ "backup-create": createBackupPage, "backup-records": backupRecordsPage,
                                                    "backup-thread": backupThreadPage })
                    accepts: (key) => key.length > 1 && kinds[key[0]] !== undefined
                    pageFor: (key) => kinds[key[0]]
                    Component {
                        id: createBackupPage
                        DesktopBackupCreate {
                            id: createBackup
                            model: home.desktopPages.newBackupPage(home.model, backupPane.openedKey, createBackup)
                        }
                    }
                    Component {
                        id: backupRecordsPage
                        DesktopBackupRecords {
                            id: backupRecords
                            model: home.desktopPages.newBackupPage(home.model, backupPane.openedKey, backupRecords)
                        }
                    }
                    Component {
                        id: backupThreadPage
                        DesktopBackupThread {
                            id: backupThread
                            model: home.desktopPages.newBackupPage(home.model, backupPane.openedKey, backupThread)
                        }
                    }
                }
                PaneLoader {
                    id: groupPane
                    objectName: "home-group-pane"
                    homeModel: home.model
                    accepts: (key) => key.length === 2 && key[0] === "group"
                    page: DesktopGroupChatScreen {
                        id: groupScreen
                        pane: home.screenPages.newGroupPane(groupPane.openedKey[1], groupScreen)
                        makeFriendInfo: (sid, page) => home.desktopPages.newPanelFriendInfo(home.model, sid,
                                                                                            groupScreen.pane, page)
                        makeFriendFeed: (sid, page) => home.screenPages.newFriendFeed(home.model, sid, page)
                        makeGroupInfo: (page) => home.desktopPages.newGroupInfo(home.model, groupPane.openedKey[1],
                                                                                groupScreen.pane, page)
                        makeMemberInfo: (sid, page) => home.desktopPages.newMemberInfo(groupPane.openedKey[1], sid,
                                                                                       groupScreen.pane, page)
                        makeGroupProposals: (page) => home.screenPages.newGroupProposals(groupPane.openedKey[1],
                                                                                         groupScreen.pane, page)
                    }
                }
                PaneLoader {
                    id: favoritePane
                    objectName: "home-favorite-pane"
                    homeModel: home.model
                    accepts: (key) => key.length === 2 && key[0] === "fav"
                    pageFor: (key) => home.screenPages.favoriteIsNote(key[1]) ? notePage : favoritePage
                    Component {
                        id: notePage
                        NoteEditor {
                            id: noteScreen
                            model: home.screenPages.newFavoritePage(home.model, favoritePane.openedKey[1], noteScreen)
                        }
                    }
                    Component {
                        id: favoritePage
                        FavDetail {
                            id: favoriteScreen
                            model: home.screenPages.newFavoritePage(home.model, favoritePane.openedKey[1], favoriteScreen)
                        }
                    }
                }
                PaneLoader {
                    id: momentPane
                    objectName: "home-moment-pane"
                    homeModel: home.model
                    readonly property var kinds: ({ "compose": momentComposePage, "notices": momentNoticesPage })
                    accepts: (key) => key.length === 2 && (key[0] === "moment" || (key[0] === "moments" && kinds[key[1]] !== undefined))
                    pageFor: (key) => key[0] === "moment" ? momentDetailPage : kinds[key[1]]
                    Component {
                        id: momentComposePage
                        DesktopMomentCompose {
                            id: momentCompose
                            model: home.screenPages.newMomentPage(home.model, momentPane.openedKey, momentCompose)
                        }
                    }
                    Component {
                        id: momentNoticesPage
                        DesktopMomentNotices {
                            id: momentNotices
                            model: home.screenPages.newMomentPage(home.model, momentPane.openedKey, momentNotices)
                        }
                    }
                    Component {
                        id: momentDetailPage
                        DesktopMomentDetail {
                            id: momentDetail
                            model: home.screenPages.newMomentPage(home.model, momentPane.openedKey, momentDetail)
                        }
                    }
                }
                PaneLoader {
                    id: chatPane
                    objectName: "home-chat-pane"
                    homeModel: home.model
                    accepts: (key) => key.length === 3 && key[0] === "chat"
                    page: DesktopChatScreen {
                        id: chatScreen
                        pane: home.screenPages.newChatPane(chatPane.openedKey[1], chatPane.openedKey[2], chatScreen)
                        makeFriendInfo: (page) => home.desktopPages.newPanelFriendInfo(home.model, chatPane.openedKey[1],
                                                                                       chatScreen.pane, page)
                        makeFriendFeed: (page) => home.screenPages.newFriendFeed(home.model, chatPane.openedKey[1], page)
                    }
                }
            }
        }
    }

    ProposalToast {
        z: 10
        width: home.width
        model: home.screenPages.newProposalToast(home.model, home)
    }

    AccountSwitcher { id: switcher; screenPages: home.screenPages; onAddAccount: addAccount.open() }
    AddAccountDialog { id: addAccount; screenPages: home.screenPages }
}
