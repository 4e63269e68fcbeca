import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "邀请好友入群": the refusal or the approval hint, then each
// friend who could join with where their latest invitation stands and the
// "邀请" button.
Rectangle {
    id: page
    objectName: "mobile-group-invite"
    required property MobilePages mobilePages
    required property string gid
    signal back()
    property GroupInviteModel model: mobilePages.newGroupInvite(gid, page)
    color: AppTheme.settingsBackground

    MobileAppBar {
        id: bar
        width: parent.width
        title: page.model ? page.model.title : ""
        onBack: page.back()
    }

    Flickable {
        visible: page.model !== null
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: content
            x: 12
            width: page.width - 24
            spacing: 12
            Text {
                objectName: "group-invite-notice"
                x: 4
                width: parent.width - 8
                topPadding: 4
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: page.model ? page.model.notice : ""
                font.pixelSize: 13 * AppTheme.textScale
                color: page.model && page.model.refused ? AppTheme.error : AppTheme.outline
            }
            Text {
                objectName: "group-invite-empty"
                visible: page.model !== null && page.model.candidates.length === 0
                width: parent.width
                topPadding: 120
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: page.model ? page.model.emptyText : ""
                font.pixelSize: 14 * AppTheme.textScale
                color: AppTheme.outline
            }
            SettingsGroup {
                width: parent.width
                Repeater {
                    model: page.model ? page.model.candidates : []
                    delegate: Item {
                        id: candidate
                        required property var modelData
                        property bool divided: false
                        property bool shown: true
                        objectName: "group-invite-" + modelData.sid
                        width: parent ? parent.width : 0
                        height: Math.max(60, lines.implicitHeight + 20)
                        Rectangle {
                            visible: candidate.divided
                            anchors { left: parent.left; leftMargin: 64; right: parent.right }
                            height: 1
                            color: AppTheme.divider
                        }
                        ChatAvatar {
                            id: avatar
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            avatarRadius: 18
                            seed: candidate.modelData.avatar.seed ?? ""
                            label: candidate.modelData.avatar.label ?? ""
                            picked: candidate.modelData.avatar.picked ?? ""
                            picture: candidate.modelData.avatar.picture
                        }
                        Column {
                            id: lines
                            anchors { left: avatar.right; leftMargin: 12; right: button.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            spacing: 2
                            Text {
                                width: parent.width
                                textFormat: Text.PlainText
                                text: candidate.modelData.name
                                elide: Text.ElideRight
                                font.pixelSize: 15 * AppTheme.textScale
                                color: AppTheme.onSurface
                            }
                            Text {
                                objectName: "group-invite-progress"
                                visible: text !== ""
                                width: parent.width
                                textFormat: Text.PlainText
                                text: candidate.modelData.progress
                                wrapMode: Text.Wrap
                                font.pixelSize: 12 * AppTheme.textScale
                                color: AppTheme.outline
                            }
                        }
                        TextButton {
                            id: button
                            objectName: "group-invite-button"
                            visible: candidate.modelData.invitable
                            width: visible ? implicitWidth : 0
                            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            enabled: candidate.modelData.enabled
                            opacity: enabled ? 1 : 0.4
                            text: L10n.t("邀请")
                            onClicked: page.model.invite(candidate.modelData.sid)
                        }
                    }
                }
            }
        }
    }
}
