import QtQuick
import Sorvani.App

// The side-panel page of a group member who is not a friend: avatar, name,
// the add-friend row while offered, and "举报". closed() is the close button.
PanePage {
    id: page
    objectName: "member-info"
    required property MemberInfoModel model
    signal closed()
    title: model.title
    canClose: true
    onClose: page.closed()

    Item { width: parent.width; height: 8 }
    ChatAvatar {
        objectName: "member-info-avatar"
        anchors.horizontalCenter: parent.horizontalCenter
        avatarRadius: 24
        seed: page.model.avatar.seed ?? ""
        label: page.model.avatar.label ?? ""
    }
    Text {
        objectName: "member-info-name"
        textFormat: Text.PlainText
        width: parent.width - 40
        x: 20
        topPadding: 10
        bottomPadding: 16
        horizontalAlignment: Text.AlignHCenter
        text: page.model.name
        elide: Text.ElideRight
        font.pixelSize: 18 * AppTheme.textScale
        font.bold: true
        color: AppTheme.onSurface
    }
    Rectangle { width: parent.width; height: 1; color: AppTheme.desktopBorder }
    DesktopInfoRow {
        objectName: "member-add-friend"
        visible: page.model.friendOffered
        icon: "➕"
        title: page.model.friendTitle
        tint: page.model.friendEnabled ? AppTheme.onSurface : AppTheme.outline
        enabled: page.model.friendEnabled
        onTapped: page.model.run("friend")
    }
    DesktopInfoRow {
        objectName: "member-info-report"
        icon: "⚠"
        title: L10n.t("举报")
        tint: AppTheme.error
        enabled: true
        onTapped: page.model.run("report")
    }
}
