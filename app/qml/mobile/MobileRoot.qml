import QtQuick
import Sorvani.App

// The mobile presentation: the home, and above it the phone's page stack
// (MobilePageStack): the pages, one per key, and the dialogs opened among
// them, each drawn by dialogView. A row's item is made when the row comes
// and destroyed, with its view models, when it goes; what a page above
// hides is not shown, and only the top takes presses: every pointer handler
// under a press sees it, even one below the sheet whose barrier took it, so
// a page under a sheet is disabled while it lies there. The top has the
// keys: Escape, Alt+Left and the back key that it leaves take one step back.
FocusScope {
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
    // Draws the dialog given to it as `dialog` (the window's DialogView).
    required property Component dialogView
    readonly property MobileHomeModel homeModel: home.model
    readonly property MobilePageStack pages: homeModel ? homeModel.pages : null
    // Counts the rows' comings and goings, so that each finds the one above it again.
    property int revision: 0
    focus: true

    Keys.onPressed: (event) => {
        const back = event.key === Qt.Key_Escape || event.key === Qt.Key_Back
                     || (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier))
        if (!back || layers.count === 0) return
        event.accepted = true
        stack.pages.back()
    }

    function holds(outer, item) {
        for (let at = item; at; at = at.parent) {
            if (at === outer) return true
        }
        return false
    }
    // The keys go to the top, to the item that had them there last.
    function focusTop() {
        const top = layers.count > 0 ? layers.itemAt(layers.count - 1) : homeLayer
        if (top) top.forceActiveFocus()
    }

    FocusScope {
        id: homeLayer
        anchors.fill: parent
        readonly property Item above: stack.revision >= 0 && layers.count > 0 ? layers.itemAt(0) : null
        visible: !above || !(above.fillsWindow || above.covered)
        enabled: !above
        focus: true
        MobileHome { id: home; anchors.fill: parent; focus: true; screenPages: stack.screenPages; mobilePages: stack.mobilePages }
    }

    Repeater {
        id: layers
        model: stack.pages
        onItemAdded: (index, item) => {
            ++stack.revision
            flight.arrive(item, stack.layerUnder(index))
            Qt.callLater(stack.focusTop)
        }
        onItemRemoved: (index, item) => {
            ++stack.revision
            flight.leave(item, stack.layerUnder(index))
            Qt.callLater(stack.focusTop)
        }
        delegate: FocusScope {
            id: layer
            required property int index
            required property var key
            required property DialogModel dialog
            property Item content: null
            // A viewer coming in fades in over the page under it.
            readonly property bool fillsWindow: (!dialog || (!!content && content.fillsWindow)) && flight.entering !== layer
            readonly property Item above: stack.revision >= 0 && index + 1 < layers.count ? layers.itemAt(index + 1) : null
            readonly property bool covered: !!above && (above.fillsWindow || above.covered)
            width: stack.width
            height: stack.height
            opacity: flight.entering === layer ? flight.entrance : 1
            visible: !covered
            enabled: !above
            Component.onCompleted: {
                content = dialog ? stack.dialogView.createObject(layer, { dialog: dialog }) : stack.pageFor(key, layer)
                if (!content) return
                content.anchors.fill = layer
                // A page or dialog that focused one of its own fields keeps it that way.
                if (!stack.holds(content, layer.Window.activeFocusItem)) (content.item ?? content).forceActiveFocus()
            }
        }
    }

    // The layer a row lies on: the one below it, or the home.
    function layerUnder(index) {
        return index > 0 ? layers.itemAt(index - 1) : homeLayer
    }

    function pageFor(key, parent) {
        if (key[0] === "chat")
            return chatPage.createObject(parent, { sid: key[1], noticeId: key[2] })
        const group = groupPageFor(key, parent)
        if (group) return group
        if (key[0] === "broadcast")
            return broadcastPage.createObject(parent, { key: key })
        if (key[0] === "multi-send")
            return multiSendPage.createObject(parent, { key: key })
        if (["moments", "moment", "friend-moments", "friend-notes", "feed-note", "received-note"].includes(key[0]))
            return momentPage.createObject(parent, { key: key })
        if (key[0] === "received-links" || key[0] === "received-notes")
            return receivedPage.createObject(parent, { notes: key[0] === "received-notes" })
        if (key[0] === "favorites" || key[0] === "fav")
            return favoritesPage.createObject(parent, { key: key })
        if (key[0] === "requests")
            return requestsPage.createObject(parent)
        if (key[0] === "disconnected")
            return disconnectedPage.createObject(parent)
        if (key[0] === "contact-search")
            return contactSearchPage.createObject(parent)
        if (key[0] === "friend")
            return friendPage.createObject(parent, { sid: key[1] })
        if (key[0] === "new")
            return addFriendPage.createObject(parent)
        if (["backup-create", "backup-records", "backup-thread"].includes(key[0]))
            return backupPage.createObject(parent, { key: key })
        if (["account-info", "blacklist", "contact-copy", "contact-copy-progress", "add-account"].includes(key[0]))
            return accountPage.createObject(parent, { key: key })
        if (key[0] === "settings")
            return settingsPage.createObject(parent, { key: key })
        if (key[0] === "call-select")
            return callSelectPage.createObject(parent)
        if (key[0] === "new-call")
            return newCallPage.createObject(parent, { video: key[1] === "video" })
        return panePage.createObject(parent, { key: key })
    }

    // A group's pages: its conversation, info, members, proposals, invite page, and drafts.
    function groupPageFor(key, parent) {
        switch (key[0]) {
        case "group": return groupChatPage.createObject(parent, { gid: key[1] })
        case "group-info": return groupInfoPage.createObject(parent, { gid: key[1] })
        case "group-member": return groupMemberPage.createObject(parent, { gid: key[1], sid: key[2] })
        case "group-proposals": return groupProposalsPage.createObject(parent, { gid: key[1] })
        case "group-history": return groupProposalsPage.createObject(parent, { gid: key[1], history: true })
        case "group-invite": return groupInvitePage.createObject(parent, { gid: key[1] })
        case "draft": return groupDraftPage.createObject(parent, { draftId: key[1] })
        }
        return null
    }

    // The pictures flying into the media viewer and back.
    MediaFlight {
        id: flight
        z: 20
        anchors.fill: parent
    }

    ProposalToast {
        z: 10
        width: stack.width
        model: stack.screenPages.newProposalToast(null, stack)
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
        id: multiSendPage
        MobileMultiSendPage { mobilePages: stack.mobilePages; onBack: stack.homeModel.pages.pop() }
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
        id: contactSearchPage
        MobileContactSearchPage {
            screenPages: stack.screenPages
            mobilePages: stack.mobilePages
            home: stack.homeModel.home
            onBack: stack.homeModel.pages.pop()
        }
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
        MobileMemberPage { screenPages: stack.screenPages; mobilePages: stack.mobilePages; home: stack.homeModel.home; onBack: stack.homeModel.pages.pop() }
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
