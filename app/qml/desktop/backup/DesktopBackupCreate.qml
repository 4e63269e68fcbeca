import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// Moving chats into another account of the same identity: the target, the
// chats (all chosen at first) and the backup button.
PanePage {
    id: page
    objectName: "backup-create"
    required property BackupCreateModel model
    title: L10n.t("转移聊天记录")
    canGoBack: true
    onBack: page.model.back()

    Item { visible: !page.model.hasTargets; width: 1; height: 60 }
    EmptyState {
        objectName: "backup-create-empty"
        wrapWidth: parent.width - 64
        visible: !page.model.hasTargets
        width: parent.width
        icon: "🗂"
        text: L10n.t("同一身份下还没有其他账号。先添加一个账号，才能把聊天记录备份过去。")
    }

    SectionTitle { visible: page.model.hasTargets; title: L10n.t("备份到") }
    Repeater {
        model: page.model.hasTargets ? page.model.targets : null
        delegate: ListRow {
            id: targetRow
            required property var model
            objectName: "backup-target-" + targetRow.model.rowKey
            title: targetRow.model.title
            subtitle: targetRow.model.subtitle
            width: parent ? parent.width : 0
            selected: targetRow.model.chosen
            leading: ChatAvatar {
                avatarRadius: 20
                seed: targetRow.model.avatar.seed
                label: targetRow.model.avatar.label
                picked: targetRow.model.avatar.picked
                picture: targetRow.model.avatar.picture
            }
            hasSecondLineMark: true
            secondLineMark: Rectangle {
                objectName: "backup-target-mark"
                width: 22
                height: 22
                radius: 11
                color: targetRow.model.chosen ? AppTheme.primary : "transparent"
                border.width: 2
                border.color: targetRow.model.chosen ? AppTheme.primary : AppTheme.outlineVariant
                Rectangle {
                    visible: targetRow.model.chosen
                    anchors.centerIn: parent
                    width: 8
                    height: 8
                    radius: 4
                    color: AppTheme.onPrimary
                }
            }
            onTapped: page.model.chooseTarget(targetRow.model.rowKey)
        }
    }

    Item { visible: page.model.hasTargets; width: 1; height: 8 }
    Item {
        visible: page.model.hasTargets
        width: parent.width
        height: chatsSection.implicitHeight
        SectionTitle { id: chatsSection; title: L10n.t("要备份的聊天") }
        TextButton {
            objectName: "backup-select-all"
            visible: page.model.hasChats
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: page.model.selectAllLabel
            onClicked: page.model.toggleAll()
        }
    }
    Text {
        objectName: "backup-no-chats"
        visible: page.model.hasTargets && !page.model.hasChats
        anchors.left: parent.left
        anchors.leftMargin: 18
        textFormat: Text.PlainText
        text: L10n.t("当前账号没有可以备份的聊天记录")
        font.pixelSize: 13.5 * AppTheme.textScale
        color: AppTheme.outline
    }
    Repeater {
        model: page.model.hasTargets ? page.model.chats : null
        delegate: ListRow {
            id: chatRow
            required property var model
            objectName: "backup-chat-" + chatRow.model.rowKey
            title: chatRow.model.title
            width: parent ? parent.width : 0
            leading: ChatAvatar {
                avatarRadius: 20
                seed: chatRow.model.avatar.seed
                label: chatRow.model.avatar.label
                picked: chatRow.model.avatar.picked
                picture: chatRow.model.avatar.picture
            }
            subtitle: chatRow.model.subtitle
            hasSecondLineMark: true
            secondLineMark: ThemeCheckBox {
                objectName: "backup-chat-check"
                padding: 0
                checked: chatRow.model.chosen
                onToggled: page.model.setChatChosen(chatRow.model.rowKey, checked)
            }
            onTapped: page.model.toggleChat(chatRow.model.rowKey)
        }
    }

    bottomBarShown: page.model.hasTargets
    bottomBar: RowLayout {
        width: parent ? parent.width : 0
        spacing: 16
        Text {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: L10n.t("阅后即焚消息不备份。备份只在这台设备上，换设备不会带过去。")
            font.pixelSize: 12.5 * AppTheme.textScale
            color: AppTheme.outline
        }
        ConfirmButton {
            objectName: "backup-run"
            text: page.model.runLabel
            enabled: page.model.canRun
            onClicked: page.model.run()
        }
    }
}
