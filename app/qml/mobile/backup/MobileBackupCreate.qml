import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "转移聊天记录": the account to back up to, the chats to take
// (all chosen at first) and the backup button pinned at the bottom.
Rectangle {
    id: page
    objectName: "mobile-backup-create"
    required property BackupCreateModel model
    signal back()
    color: AppTheme.settingsBackground

    MobileAppBar { id: bar; width: parent.width; color: page.color; title: L10n.t("转移聊天记录"); onBack: page.back() }

    Text {
        objectName: "backup-create-empty"
        visible: !page.model.hasTargets
        anchors.centerIn: parent
        width: parent.width - 64
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: L10n.t("同一身份下还没有其他账号。先添加一个账号，才能把聊天记录备份过去。")
        font.pixelSize: 15 * AppTheme.textScale
        color: AppTheme.outline
    }

    Flickable {
        visible: page.model.hasTargets
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: footer.top }
        clip: true
        contentHeight: choices.implicitHeight + 16
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: choices
            x: 12
            width: parent.width - 24
            SectionLabel { text: L10n.t("备份到") }
            Rectangle {
                width: parent.width
                height: targetRows.implicitHeight
                radius: 12
                clip: true
                color: AppTheme.surface
                Column {
                    id: targetRows
                    width: parent.width
                    Repeater {
                        model: page.model.hasTargets ? page.model.targets : null
                        delegate: BackupListRow {
                            id: targetRow
                            required property var model
                            objectName: "backup-target-" + targetRow.model.rowKey
                            width: targetRows.width
                            title: targetRow.model.title
                            subtitle: targetRow.model.subtitle
                            face.seed: targetRow.model.avatar.seed ?? ""
                            face.label: targetRow.model.avatar.label ?? ""
                            face.picked: targetRow.model.avatar.picked ?? ""
                            face.picture: targetRow.model.avatar.picture
                            Accessible.role: Accessible.RadioButton
                            Accessible.checked: targetRow.model.chosen
                            mark: Rectangle {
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
                }
            }
            Item {
                width: parent.width
                height: chatsLabel.implicitHeight
                SectionLabel { id: chatsLabel; text: L10n.t("要备份的聊天") }
                ToolButton {
                    objectName: "backup-select-all"
                    visible: page.model.hasChats
                    anchors { right: parent.right; bottom: parent.bottom }
                    flat: true
                    text: page.model.selectAllLabel
                    Accessible.name: text
                    background: Rectangle { radius: 14; color: parent.down ? AppTheme.desktopHover : "transparent" }
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: parent.text
                        font.pixelSize: 14 * AppTheme.textScale
                        color: AppTheme.primary
                    }
                    onClicked: page.model.toggleAll()
                }
            }
            Text {
                objectName: "backup-no-chats"
                visible: !page.model.hasChats
                leftPadding: 4
                textFormat: Text.PlainText
                text: L10n.t("当前账号没有可以备份的聊天记录")
                font.pixelSize: 14 * AppTheme.textScale
                color: AppTheme.outline
            }
            Rectangle {
                visible: page.model.hasChats
                width: parent.width
                height: chatRows.implicitHeight
                radius: 12
                clip: true
                color: AppTheme.surface
                Column {
                    id: chatRows
                    width: parent.width
                    Repeater {
                        model: page.model.hasTargets ? page.model.chats : null
                        delegate: BackupListRow {
                            id: chatRow
                            required property var model
                            objectName: "backup-chat-" + chatRow.model.rowKey
                            width: chatRows.width
                            title: chatRow.model.title
                            subtitle: chatRow.model.subtitle
                            face.seed: chatRow.model.avatar.seed ?? ""
                            face.label: chatRow.model.avatar.label ?? ""
                            face.picked: chatRow.model.avatar.picked ?? ""
                            face.picture: chatRow.model.avatar.picture
                            Accessible.role: Accessible.CheckBox
                            Accessible.checked: chatRow.model.chosen
                            mark: RoundCheck {
                                objectName: "backup-chat-check"
                                selected: chatRow.model.chosen
                                color: selected ? AppTheme.primary : "transparent"
                            }
                            onTapped: page.model.toggleChat(chatRow.model.rowKey)
                        }
                    }
                }
            }
            Text {
                width: parent.width
                leftPadding: 4
                rightPadding: 4
                topPadding: 12
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: L10n.t("阅后即焚消息不备份。备份只在这台设备上，换设备不会带过去。")
                font.pixelSize: 12.5 * AppTheme.textScale
                color: AppTheme.outline
            }
        }
    }

    Rectangle {
        id: footer
        visible: page.model.hasTargets
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: visible ? 82 : 0
        color: page.color
        FilledButton {
            objectName: "backup-run"
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
            text: page.model.runLabel
            enabled: page.model.canRun
            opacity: enabled ? 1 : 0.45
            onClicked: page.model.run()
        }
    }
}
