import QtQuick
import Sorvani.App

// A pushed page of the moments: the timeline ("moments"), the notices and
// the composer (("moments", "notices"), ("moments", "compose")), one moment
// (("moment", id)), and a friend's profile feed with its notes
// (("friend-moments", sid), ("friend-notes", sid), ("feed-note", sid, id)).
Item {
    id: page
    required property ScreenPages screenPages
    required property MobilePages mobilePages
    required property HomeModel home
    property var key: []
    signal back()
    // Hidden under another page: a notices list marks nothing read meanwhile.
    readonly property bool onTop: visible

    Loader {
        anchors.fill: parent
        sourceComponent: {
            switch (page.key[0]) {
            case "moments":
                return page.key.length === 1 ? timeline : page.key[1] === "notices" ? notices : composer
            case "moment": return detail
            case "friend-moments": return friendMoments
            case "friend-notes": return friendNotes
            case "feed-note": case "received-note": return feedNote
            }
            return null
        }
    }
    Component {
        id: timeline
        MobileMomentsPage {
            id: timelinePage
            pane: page.screenPages.newMoments(page.home, timelinePage)
            tiles: page.mobilePages.newMomentTiles(page.home, page.key, timelinePage)
            onBack: page.back()
        }
    }
    Component {
        id: notices
        MobileMomentNoticesPage {
            id: noticesPage
            model: page.screenPages.newMomentPage(page.home, page.key, noticesPage)
            onTop: page.onTop
            onBack: page.back()
        }
    }
    Component {
        id: composer
        MobileMomentCompose {
            id: composePage
            model: page.mobilePages.newMobileMomentComposer(page.home, composePage)
            onBack: page.back()
        }
    }
    Component {
        id: detail
        MobileMomentDetailPage {
            id: detailPage
            tiles: page.mobilePages.newMomentTiles(page.home, page.key, detailPage)
            onBack: page.back()
        }
    }
    Component {
        id: friendMoments
        MobileFriendMoments {
            id: friendMomentsPage
            list: page.screenPages.newFriendFeedList(page.home, page.key, friendMomentsPage)
            tiles: page.mobilePages.newMomentTiles(page.home, page.key, friendMomentsPage)
            onBack: page.back()
        }
    }
    Component {
        id: friendNotes
        MobileFriendNotes {
            id: friendNotesPage
            list: page.screenPages.newFriendFeedList(page.home, page.key, friendNotesPage)
            onBack: page.back()
        }
    }
    Component {
        id: feedNote
        MobileNoteEditor {
            id: noteEditor
            model: page.screenPages.newFeedNote(page.home, page.key, noteEditor)
            onBack: page.back()
        }
    }
}
