import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The mobile presentation: the home, and above it the pages of the mobile
// page stack (conversations and the home's other pages), one per key.
StackView {
    id: stack
    objectName: "mobile-root"
    // The controls' own ink is dark whatever the theme: every page's glyph
    // and text buttons take the theme's instead.
    palette.buttonText: AppTheme.onSurface
    palette.windowText: AppTheme.onSurface
    palette.disabled.buttonText: AppTheme.outline
    palette.disabled.windowText: AppTheme.outline
    required property ScreenPages screenPages
    required property MobilePages mobilePages
    readonly property MobileHomeModel homeModel: home.model

    initialItem: MobileHome { id: home; screenPages: stack.screenPages; mobilePages: stack.mobilePages }

    function pageFor(key) {
        if (key[0] === "chat")
            return chatPage.createObject(null, { sid: key[1], noticeId: key[2] })
        const group = groupPageFor(key)
        if (group) return group
        if (key[0] === "broadcast")
            return broadcastPage.createObject(null, { key: key })
        if (["moments", "moment", "friend-moments", "friend-notes", "feed-note", "received-note"].includes(key[0]))
            return momentPage.createObject(null, { key: key })
        if (key[0] === "received-links" || key[0] === "received-notes")
            return receivedPage.createObject(null, { notes: key[0] === "received-notes" })
        if (key[0] === "favorites" || key[0] === "fav")
            return favoritesPage.createObject(null, { key: key })
        if (key[0] === "requests")
            return requestsPage.createObject(null)
        if (key[0] === "disconnected")
            return disconnectedPage.createObject(null)
        if (key[0] === "friend")
            return friendPage.createObject(null, { sid: key[1] })
        if (key[0] === "new")
            return addFriendPage.createObject(null)
        if (["backup-create", "backup-records", "backup-thread"].includes(key[0]))
            return backupPage.createObject(null, { key: key })
        if (["account-info", "blacklist", "contact-copy", "contact-copy-progress", "add-account"].includes(key[0]))
            return accountPage.createObject(null, { key: key })
        if (key[0] === "settings")
            return settingsPage.createObject(null, { key: key })
        if (key[0] === "call-select")
            return callSelectPage.createObject(null)
        if (key[0] === "new-call")
            return newCallPage.createObject(null, { video: key[1] === "video" })
        return panePage.createObject(null, { key: key })
    }

    // A group's pages: its conversation, info, members, proposals, invite page, and drafts.
    function groupPageFor(key) {
        switch (key[0]) {
        case "group": return groupChatPage.createObject(null, { gid: key[1] })
        case "group-info": return groupInfoPage.createObject(null, { gid: key[1] })
        case "group-member": return groupMemberPage.createObject(null, { gid: key[1], sid: key[2] })
        case "group-proposals": return groupProposalsPage.createObject(null, { gid: key[1] })
        case "group-history": return groupProposalsPage.createObject(null, { gid: key[1], history: true })
        case "group-invite": return groupInvitePage.createObject(null, { gid: key[1] })
        case "draft": return groupDraftPage.createObject(null, { draftId: key[1] })
        }
        return null
    }

    ProposalToast {
        z: 10
        width: stack.width
        model: stack.screenPages.newProposalToast(null, stack)
    }

    Connections {
        target: stack.homeModel ? stack.homeModel.pages : null
        function onPushed(key, replace) {
            const page = stack.pageFor(key)
            if (replace && stack.depth > 1) stack.replace(page, StackView.Immediate)
            else stack.push(page, StackView.Immediate)
        }
        function onPopped() { if (stack.depth > 1) stack.pop(StackView.Immediate) }
        function onCleared() { stack.pop(null, StackView.Immediate) }
    }

    Component {
        id: chatPage
        MobileChatPage { screenPages: stack.screenPages; home: stack.homeModel.home; onBack: stack.homeModel.pages.pop() }
    }
    Component {
        id: broadcastPage
        MobileBroadcastPage { screenPages: stack.screenPages; home: stack.homeModel.home; onBack: stack.homeModel.pages.pop() }
    }
    Component {
        id: panePage
        MobilePanePage { onBack: stack.homeModel.pages.pop() }
    }
    Component {
        id: favoritesPage
        MobileFavoritesPage { screenPages: stack.screenPages; mobilePages: stack.mobilePages; home: stack.homeModel.home; onBack: stack.homeModel.pages.pop() }
    }
    Component {
        id: requestsPage
        MobileRequestsPage { screenPages: stack.screenPages; onBack: stack.homeModel.pages.pop() }
    }
    Component {
        id: disconnectedPage
        MobileDisconnectedPage { screenPages: stack.screenPages; onBack: stack.homeModel.pages.pop() }
    }
    Component {
        id: friendPage
        MobileFriendPage { screenPages: stack.screenPages; mobilePages: stack.mobilePages; home: stack.homeModel.home; onBack: stack.homeModel.pages.pop() }
    }
    Component {
        id: addFriendPage
        AddFriendScreen { mobilePages: stack.mobilePages; home: stack.homeModel.home; onBack: stack.homeModel.pages.pop() }
    }
    Component {
        id: settingsPage
        MobileSettingsPage { screenPages: stack.screenPages; mobilePages: stack.mobilePages; home: stack.homeModel.home; onBack: stack.homeModel.pages.pop() }
    }
    Component {
        id: backupPage
        MobileBackupPages { mobilePages: stack.mobilePages; home: stack.homeModel.home; onBack: stack.homeModel.pages.pop() }
    }
    Component {
        id: accountPage
        MobileAccountPages { screenPages: stack.screenPages; home: stack.homeModel.home; onBack: stack.homeModel.pages.pop() }
    }
    Component {
        id: callSelectPage
        MobileCallSelectPage {
            id: selectPage
            model: stack.screenPages.newCalls(stack.homeModel.home, selectPage)
            onBack: stack.homeModel.pages.pop()
        }
    }
    Component {
        id: newCallPage
        MobileNewCallPage {
            id: callPage
            property bool video: false
            model: stack.mobilePages.newCallPage(video, callPage)
            onBack: stack.homeModel.pages.pop()
        }
    }
    Component {
        id: groupChatPage
        MobileGroupChatPage { screenPages: stack.screenPages; home: stack.homeModel.home; onBack: stack.homeModel.pages.pop() }
    }
    Component {
        id: groupInfoPage
        MobileGroupInfoPage { mobilePages: stack.mobilePages; home: stack.homeModel.home; onBack: stack.homeModel.pages.pop() }
    }
    Component {
        id: groupMemberPage
        MobileMemberPage { mobilePages: stack.mobilePages; onBack: stack.homeModel.pages.pop() }
    }
    Component {
        id: groupProposalsPage
        MobileGroupProposalsPage { screenPages: stack.screenPages; home: stack.homeModel.home; onBack: stack.homeModel.pages.pop() }
    }
    Component {
        id: groupInvitePage
        MobileGroupInvitePage { mobilePages: stack.mobilePages; onBack: stack.homeModel.pages.pop() }
    }
    Component {
        id: groupDraftPage
        MobileGroupDraftPage { screenPages: stack.screenPages; home: stack.homeModel.home; onBack: stack.homeModel.pages.pop() }
    }
    Component {
        id: receivedPage
        MobileReceivedPage {
            id: received
            property bool notes: false
            model: stack.screenPages.newReceivedList(stack.homeModel.home, notes, received)
            onBack: stack.homeModel.pages.pop()
        }
    }
    Component {
        id: momentPage
        MobileMomentPage { screenPages: stack.screenPages; mobilePages: stack.mobilePages; home: stack.homeModel.home; onBack: stack.homeModel.pages.pop() }
    }
}
