import QtQuick
import Sorvani.App

// The phone's chat backup pages by their key: ("backup-create", uid),
// ("backup-records", uid) and ("backup-thread", backup id, peer).
Loader {
    id: route
    objectName: "mobile-backup-page-" + (key[0] ?? "")
    required property MobilePages mobilePages
    required property HomeModel home
    property var key: []
    signal back()

    sourceComponent: ({ "backup-create": create, "backup-records": records, "backup-thread": thread })[key[0]] ?? null
    Component {
        id: create
        MobileBackupCreate { id: createPage; model: route.mobilePages.newMobileBackupPage(route.home, route.key, createPage); onBack: route.back() }
    }
    Component {
        id: records
        MobileBackupRecords { id: recordsPage; model: route.mobilePages.newMobileBackupPage(route.home, route.key, recordsPage); onBack: route.back() }
    }
    Component {
        id: thread
        MobileBackupThread { id: threadPage; model: route.mobilePages.newMobileBackupPage(route.home, route.key, threadPage); onBack: route.back() }
    }
}
