import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's page of a group member who is not a friend ("联系人信息"):
// "举报" in the bar, the generated avatar and name, and the add-friend tile
// while it is offered (greyed with its reason once asked). Once the member
// is a friend, the page is the friend page.
Rectangle {
    id: page
    objectName: "mobile-group-member"
    required property ScreenPages screenPages
    required property MobilePages mobilePages
    required property HomeModel home
    required property string gid
    required property string sid
    signal back()
    // Made once both keys are set.
    property MemberInfoModel model: null
    Component.onCompleted: model = mobilePages.newMobileMemberInfo(gid, sid, page)
    color: AppTheme.settingsBackground

    Loader {
        id: friendView
        anchors.fill: parent
        z: 1
        active: page.model !== null && page.model.isFriend
        sourceComponent: MobileFriendPage {
            screenPages: page.screenPages
            mobilePages: page.mobilePages
            home: page.home
            sid: page.sid
            onBack: page.back()
        }
    }

    MobileAppBar {
        id: bar
        visible: !friendView.active
        width: parent.width
        title: page.model ? page.model.title : ""
        onBack: page.back()
        actions: [
            ToolButton {
                id: report
                objectName: "member-info-report"
                flat: true
                text: "⚠"
                font.pixelSize: 18
                contentItem: Text { textFormat: Text.PlainText; text: report.text; font: report.font; color: AppTheme.error; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                background: Rectangle { radius: 18; color: report.down ? AppTheme.desktopHover : "transparent" }
                ToolTip.text: L10n.t("举报")
                ToolTip.visible: hovered
                Accessible.name: L10n.t("举报")
                onClicked: page.model.run("report")
            }
        ]
    }

    Column {
        visible: page.model !== null && !friendView.active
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
        Item {
            id: tile
            objectName: "member-add-friend"
            readonly property bool tappable: page.model !== null && page.model.friendEnabled
            readonly property color ink: tappable ? AppTheme.primary : AppTheme.outline
            visible: page.model !== null && page.model.friendOffered
            width: parent.width
            height: Math.max(64, label.implicitHeight + 44)
            Accessible.role: Accessible.Button
            Accessible.name: label.text
            Accessible.onPressAction: if (tappable) page.model.run("friend")
            Rectangle { anchors.fill: parent; anchors.margins: 4; radius: 12; color: tileTap.pressed && tile.tappable ? AppTheme.desktopHover : AppTheme.settingsCard }
            TapHandler { id: tileTap; enabled: tile.tappable; onTapped: page.model.run("friend") }
            Column {
                anchors.centerIn: parent
                width: parent.width - 24
                spacing: 4
                Text { anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: "➕"; font.pixelSize: 20; color: tile.ink }
                Text {
                    id: label
                    objectName: "member-add-friend-label"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: page.model ? page.model.friendTitle : ""
                    elide: Text.ElideRight
                    font.pixelSize: 13 * AppTheme.textScale
                    color: tile.ink
                }
            }
        }
    }
}
