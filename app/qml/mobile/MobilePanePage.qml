import QtQuick
import Sorvani.App

// A page the mobile presentation has no page of its own for yet: the
// desktop pane of its key under a bar with the back button.
Rectangle {
    id: page
    objectName: "mobile-pane-" + key.join("-")
    required property ApplicationRoot appRoot
    required property QtObject home
    property var key: []
    signal back()
    color: AppTheme.desktopPanel

    MobileAppBar {
        id: bar
        width: parent.width
        onBack: page.back()
    }
    Loader {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        sourceComponent: {
            switch (page.key[0]) {
            case "backup-create": return backupCreate
            case "backup-records": return backupRecords
            case "backup-thread": return backupThread
            default: return missingPane
            }
        }
    }
    // The bar above goes back: the pages' own back would open the desktop's account pane.
    Component {
        id: backupCreate
        DesktopBackupCreate { id: createScreen; canGoBack: false; model: page.appRoot.newBackupPage(page.home, page.key, createScreen) }
    }
    Component {
        id: backupRecords
        DesktopBackupRecords { id: recordsScreen; canGoBack: false; model: page.appRoot.newBackupPage(page.home, page.key, recordsScreen) }
    }
    Component {
        id: backupThread
        DesktopBackupThread { id: threadScreen; canGoBack: false; model: page.appRoot.newBackupPage(page.home, page.key, threadScreen) }
    }
    Component {
        id: missingPane
        DesktopEmpty { icon: "🚧"; text: L10n.t("此页面暂不可用") }
    }
}
