import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The SIDs the account blocked, each with "移除".
PanePage {
    id: page
    objectName: "blacklist"
    required property StackView pane
    property BlacklistListModel model: pane.screenPages.newBlacklist(pane.homeModel, "", page)
    title: L10n.t("黑名单")
    canGoBack: StackView.index > 0
    onBack: pane.pop()

    EmptyState {
        objectName: "blacklist-empty"
        visible: page.model.empty
        width: parent.width
        icon: "⛔"
        text: L10n.t("黑名单是空的")
    }
    Repeater {
        model: page.model
        delegate: ListRow {
            required property string sid
            required property string name
            required property var avatar
            objectName: "blocked-" + sid
            width: parent ? parent.width : 0
            title: name
            leading: ChatAvatar {
                avatarRadius: 20
                seed: avatar.seed ?? ""
                label: avatar.label ?? ""
                picked: avatar.picked ?? ""
                picture: avatar.picture
            }
            hasTrailing: true
            trailing: OutlinedButton {
                objectName: "blocked-remove-" + sid
                text: L10n.t("移除")
                onClicked: page.model.remove(sid)
            }
        }
    }
}
