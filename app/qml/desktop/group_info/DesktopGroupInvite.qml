import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// "邀请好友入群" in the group's side panel: the refusal or the approval
// hint, then each friend who could join with the state of their invitation.
PanePage {
    id: page
    objectName: "group-invite"
    property GroupInviteModel model
    title: model ? model.title : ""
    canGoBack: true

    Text {
        objectName: "group-invite-notice"
        textFormat: Text.PlainText
        width: parent.width - 36
        x: 18
        bottomPadding: 10
        wrapMode: Text.Wrap
        text: page.model ? page.model.notice : ""
        font.pixelSize: 13 * AppTheme.textScale
        color: page.model && page.model.refused ? AppTheme.error : AppTheme.onSurfaceVariant
    }
    EmptyState {
        objectName: "group-invite-empty"
        visible: page.model && page.model.candidates.length === 0
        width: parent.width
        height: visible ? 200 : 0
        icon: "👥"
        text: page.model ? page.model.emptyText : ""
    }
    Repeater {
        model: page.model ? page.model.candidates : []
        delegate: ListRow {
            id: candidate
            required property var modelData
            objectName: "group-invite-" + modelData.sid
            width: page.width
            title: modelData.name
            subtitle: modelData.progress
            leading: ChatAvatar {
                avatarRadius: 18
                seed: candidate.modelData.avatar.seed ?? ""
                label: candidate.modelData.avatar.label ?? ""
                picked: candidate.modelData.avatar.picked ?? ""
                picture: candidate.modelData.avatar.picture
            }
            hasTrailing: modelData.invitable
            trailing: TextButton {
                objectName: "group-invite-button"
                visible: candidate.modelData.invitable
                enabled: candidate.modelData.enabled
                opacity: enabled ? 1 : 0.4
                text: L10n.t("邀请")
                onClicked: page.model.invite(candidate.modelData.sid)
            }
        }
    }
}
