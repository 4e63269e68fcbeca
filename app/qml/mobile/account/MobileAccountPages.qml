import QtQuick
import Sorvani.App

// The phone's pages of one sub-account of the current identity, by their
// key (kind, uid): "account-info", "blacklist", "contact-copy" and
// "contact-copy-progress"; and ("add-account") for the current identity.
Loader {
    id: route
    objectName: "mobile-account-page-" + (key[0] ?? "")
    required property ScreenPages screenPages
    required property HomeModel home
    property var key: []
    readonly property string uid: key[1] ?? ""
    signal back()

    sourceComponent: ({ "account-info": info, "blacklist": blacklist, "contact-copy": code,
                        "contact-copy-progress": progress, "add-account": addAccount })[key[0]] ?? null
    Component {
        id: info
        MobileAccountInfo { id: infoPage; home: route.home; model: route.screenPages.newAccountInfo(route.home, route.uid, infoPage); onBack: route.back() }
    }
    Component {
        id: addAccount
        MobileAddAccount { model: route.screenPages.newAddAccount(); onBack: route.back() }
    }
    Component {
        id: blacklist
        MobileBlacklist { id: blacklistPage; model: route.screenPages.newBlacklist(route.home, route.uid, blacklistPage); onBack: route.back() }
    }
    Component {
        id: code
        MobileContactCopyPage {
            id: codePage
            onBack: route.back()
            ContactCopyCodeView { width: parent.width; model: route.screenPages.newContactCopyCode(route.uid, codePage) }
        }
    }
    Component {
        id: progress
        MobileContactCopyPage {
            id: progressPage
            progress: true
            onBack: route.back()
            ContactCopyProgressView { width: parent.width; model: route.screenPages.newContactCopyProgress(route.uid, progressPage) }
        }
    }
}
