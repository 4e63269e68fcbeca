import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A friend's page in the right pane ("联系人信息"): avatar with its edit
// badge, names, the chat and call buttons, note, mute switch, and the
// report, block and delete rows.
PanePage {
    id: page
    objectName: "friend-info"
    required property FriendInfoModel model
    // The friend's profile feed rows; none where the page has no feed.
    property FriendFeedModel feed: null
    title: model.title
    canClose: model.closable
    onClose: model.close()

    Item { width: parent.width; height: 8 }
    Item {
        width: parent.width
        height: 96
        ChatAvatar {
            id: avatar
            objectName: "friend-info-avatar"
            anchors.horizontalCenter: parent.horizontalCenter
            avatarRadius: 44
            seed: page.model.avatar.seed ?? ""
            label: page.model.avatar.label ?? ""
            picked: page.model.avatar.picked ?? ""
            picture: page.model.avatar.picture
            HoverHandler { id: avatarHover; cursorShape: Qt.PointingHandCursor }
            ToolTip.visible: avatarHover.hovered
            ToolTip.delay: 400
            ToolTip.text: L10n.t("编辑头像")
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
                border.color: AppTheme.desktopPanel
                Text {
                    anchors.centerIn: parent
                    text: "✎"
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: AppTheme.onPrimary
                }
            }
        }
    }
    Text {
        objectName: "friend-info-name"
        textFormat: Text.PlainText
        width: parent.width - 40
        x: 20
        topPadding: 10
        horizontalAlignment: Text.AlignHCenter
        text: page.model.name
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.pixelSize: 20 * AppTheme.textScale
        font.bold: true
        color: AppTheme.onSurface
    }
    Text {
        objectName: "friend-info-username"
        textFormat: Text.PlainText
        visible: page.model.usernameLine !== ""
        width: parent.width - 40
        x: 20
        topPadding: 4
        horizontalAlignment: Text.AlignHCenter
        text: page.model.usernameLine
        elide: Text.ElideRight
        font.pixelSize: 13 * AppTheme.textScale
        color: AppTheme.outline
    }
    Item { width: parent.width; height: 16 }
    Row {
        objectName: "friend-info-actions"
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12
        Repeater {
            model: page.model.actions
            delegate: ActionButton {
                required property var modelData
                objectName: "friend-info-action-" + modelData.key
                icon: modelData.icon
                label: modelData.label
                onTapped: page.model.run(modelData.key)
            }
        }
    }
    Item { width: parent.width; height: 16 }
    Divider {}
    DesktopInfoRow {
        objectName: "friend-info-note"
        icon: "📝"
        title: L10n.t("备注")
        value: page.model.noteValue
        enabled: true
        onTapped: page.model.run("note")
    }
    DesktopInfoRow {
        objectName: "friend-info-mute"
        icon: "🔕"
        title: L10n.t("消息免打扰")
        enabled: true
        onTapped: page.model.setMuted(!page.model.muted)
        trailing: Switch {
            objectName: "friend-info-mute-switch"
            checked: page.model.muted
            onToggled: page.model.setMuted(checked)
        }
    }
    Divider {}
    FriendFeedSection { visible: page.feed !== null; model: page.feed }
    Divider { visible: page.feed !== null }
    Repeater {
        model: page.model.dangerRows
        delegate: DesktopInfoRow {
            required property var modelData
            objectName: "friend-info-" + modelData.key
            icon: modelData.icon
            title: modelData.label
            tint: AppTheme.error
            enabled: true
            onTapped: page.model.run(modelData.key)
        }
    }

    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: AppTheme.desktopBorder
    }
}
