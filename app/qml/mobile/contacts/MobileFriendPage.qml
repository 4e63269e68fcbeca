import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's friend page ("联系人信息"): the avatar with its edit badge, the
// names, the chat and call tiles, the note, the friend's moments and notes,
// the mute switch; report, block and delete sit in the bar's "更多" menu.
Rectangle {
    id: page
    objectName: "mobile-friend-page"
    required property ScreenPages screenPages
    required property MobilePages mobilePages
    required property HomeModel home
    required property string sid
    signal back()
    property FriendInfoModel model: mobilePages.newMobileFriendInfo(home, sid, page)
    property FriendFeedModel feed: screenPages.newFriendFeed(home, sid, page)
    color: AppTheme.settingsBackground

    MobileAppBar {
        id: bar
        width: parent.width
        centredTitle: true
        title: page.model ? page.model.title : ""
        onBack: page.back()
        actions: [
            ToolButton {
                id: more
                objectName: "friend-page-more"
                flat: true
                text: "⋯"
                font.pixelSize: 20
                contentItem: Text { textFormat: Text.PlainText; text: more.text; font: more.font; color: AppTheme.onSurface; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                background: Rectangle { radius: 18; color: more.down ? AppTheme.desktopHover : "transparent" }
                ToolTip.text: L10n.t("更多")
                ToolTip.visible: hovered
                Accessible.name: L10n.t("更多")
                onClicked: page.openMore(more)
            }
        ]
    }

    function openMore(button) {
        const rows = page.model.dangerRows
        const entries = rows.map(row => ({ label: row.label, icon: row.icon, destructive: true }))
        const at = button.mapToItem(null, 0, button.height)
        const menu = WindowUi.openMenu(at.x, at.y, entries)
        if (menu) menu.chosen.connect(index => page.model.run(rows[index].key))
    }

    Flickable {
        visible: page.model !== null
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: content
            x: 12
            width: page.width - 24
            spacing: 12
            Item {
                width: parent.width
                height: 100
                ChatAvatar {
                    objectName: "friend-page-avatar"
                    anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
                    avatarRadius: 44
                    seed: page.model ? page.model.avatar.seed ?? "" : ""
                    label: page.model ? page.model.avatar.label ?? "" : ""
                    picked: page.model ? page.model.avatar.picked ?? "" : ""
                    picture: page.model ? page.model.avatar.picture : undefined
                    TapHandler { onTapped: page.model.run("avatar") }
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.t("编辑头像")
                    Accessible.onPressAction: page.model.run("avatar")
                    Rectangle {
                        anchors { right: parent.right; bottom: parent.bottom }
                        width: 26
                        height: 26
                        radius: 13
                        color: AppTheme.primary
                        border.width: 2
                        border.color: AppTheme.settingsBackground
                        Text { anchors.centerIn: parent; text: "✎"; textFormat: Text.PlainText; font.pixelSize: 13; color: AppTheme.onPrimary }
                    }
                }
            }
            Column {
                width: parent.width
                spacing: 4
                Text {
                    objectName: "friend-page-name"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: page.model ? page.model.name : ""
                    elide: Text.ElideRight
                    font.pixelSize: 20 * AppTheme.textScale
                    font.bold: true
                    color: AppTheme.onSurface
                }
                Text {
                    objectName: "friend-page-username"
                    visible: text !== ""
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: page.model ? page.model.usernameLine : ""
                    elide: Text.ElideRight
                    font.pixelSize: 13 * AppTheme.textScale
                    color: AppTheme.outline
                }
            }
            Row {
                id: tiles
                width: parent.width
                Repeater {
                    model: page.model ? page.model.actions : []
                    delegate: Item {
                        required property var modelData
                        objectName: "friend-page-action-" + modelData.key
                        width: tiles.width / Math.max(1, page.model.actions.length)
                        height: 64
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.label
                        Accessible.onPressAction: page.model.run(modelData.key)
                        Rectangle { anchors.fill: parent; anchors.margins: 4; radius: 12; color: tileTap.pressed ? AppTheme.desktopHover : AppTheme.settingsCard }
                        TapHandler { id: tileTap; onTapped: page.model.run(modelData.key) }
                        Column {
                            anchors.centerIn: parent
                            spacing: 4
                            Text { anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: modelData.icon; font.pixelSize: 20; color: AppTheme.primary }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                textFormat: Text.PlainText
                                text: modelData.label
                                font.pixelSize: 13 * AppTheme.textScale
                                color: AppTheme.primary
                            }
                        }
                    }
                }
            }
            SettingsGroup {
                width: parent.width
                SettingsRow {
                    objectName: "friend-page-note"
                    width: parent.width
                    title: L10n.t("备注")
                    value: page.model ? page.model.noteValue : ""
                    tappable: true
                    onTapped: page.model.run("note")
                }
            }
            MobileFriendFeedSection {
                visible: page.feed !== null
                width: parent.width
                model: page.feed
            }
            SettingsGroup {
                width: parent.width
                SettingsRow {
                    objectName: "friend-page-mute"
                    width: parent.width
                    title: L10n.t("消息免打扰")
                    tappable: true
                    onTapped: page.model.setMuted(!page.model.muted)
                    trailingElement: SettingsSwitch {
                        objectName: "friend-page-mute-switch"
                        checked: page.model ? page.model.muted : false
                        onToggled: page.model.setMuted(checked)
                    }
                }
            }
        }
    }
}
