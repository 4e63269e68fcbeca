import QtQuick
import Sorvani.App

// The phone's page of disconnected friends ("断联人 N"): one tile each with
// where a re-application stands and its last greeting; a tap re-applies.
Rectangle {
    id: page
    objectName: "mobile-disconnected"
    required property ScreenPages screenPages
    signal back()
    property DisconnectedPageModel model: screenPages.newDisconnectedPage(page)
    color: AppTheme.settingsBackground

    MobileAppBar { id: bar; width: parent.width; title: page.model ? page.model.countedTitle : ""; onBack: page.back() }
    EmptyState {
        objectName: "mobile-disconnected-empty"
        visible: page.model && page.model.empty
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        icon: "🔗"
        text: page.model ? page.model.emptyText : ""
    }
    ListView {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        clip: true
        model: page.model ? page.model.rows : null
        delegate: ListRow {
            id: tile
            required property var model
            required property int index
            objectName: "mobile-disconnected-" + tile.model.sid
            width: ListView.view.width
            leading: ChatAvatar {
                avatarRadius: 24
                seed: tile.model.avatar.seed ?? ""
                label: tile.model.avatar.label ?? ""
                picked: tile.model.avatar.picked ?? ""
                picture: tile.model.avatar.picture
            }
            title: tile.model.name
            trailingText: tile.model.status
            subtitle: tile.model.note
            onTapped: page.model.reapply(tile.model.sid)
        }
    }
}
