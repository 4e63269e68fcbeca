import QtQuick
import Sorvani.App

// The phone's page of a group member who is not a friend ("联系人信息"):
// the generated avatar and name, the add-friend row while it is offered
// (inert with its reason once asked) and "举报".
Rectangle {
    id: page
    objectName: "mobile-group-member"
    required property MobilePages mobilePages
    required property string gid
    required property string sid
    signal back()
    // Made once both keys are set.
    property MemberInfoModel model: null
    Component.onCompleted: model = mobilePages.newMobileMemberInfo(gid, sid, page)
    color: AppTheme.settingsBackground

    MobileAppBar {
        id: bar
        width: parent.width
        title: page.model ? page.model.title : ""
        onBack: page.back()
    }

    Column {
        visible: page.model !== null
        anchors { left: parent.left; right: parent.right; top: bar.bottom; leftMargin: 12; rightMargin: 12; topMargin: 12 }
        spacing: 12
        ChatAvatar {
            objectName: "member-info-avatar"
            anchors.horizontalCenter: parent.horizontalCenter
            avatarRadius: 40
            seed: page.model ? page.model.avatar.seed ?? "" : ""
            label: page.model ? page.model.avatar.label ?? "" : ""
        }
        Text {
            objectName: "member-info-name"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: page.model ? page.model.name : ""
            elide: Text.ElideRight
            font.pixelSize: 20 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        SettingsGroup {
            width: parent.width
            SettingsRow {
                objectName: "member-add-friend"
                width: parent.width
                shown: page.model !== null && page.model.friendOffered
                icon: "➕"
                title: page.model ? page.model.friendTitle : ""
                tappable: page.model !== null && page.model.friendEnabled
                opacity: tappable ? 1 : 0.6
                onTapped: page.model.run("friend")
            }
            SettingsRow {
                objectName: "member-info-report"
                width: parent.width
                icon: "⚠"
                title: L10n.t("举报")
                tappable: true
                onTapped: page.model.run("report")
            }
        }
    }
}
