import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The backups an account holds: a heading per source account with its
// delete button, and a row per backed-up chat that opens it.
PanePage {
    id: page
    objectName: "backup-records"
    required property BackupRecordsModel model
    title: L10n.t("备份记录")
    canGoBack: true
    onBack: page.model.back()

    Item { visible: page.model.empty; width: 1; height: 60 }
    EmptyState {
        objectName: "backup-records-empty"
        wrapWidth: parent.width - 64
        visible: page.model.empty
        width: parent.width
        icon: "🗂"
        text: L10n.t("还没有备份记录。在同一身份下的其他账号里选\"备份聊天记录\"，可以把记录备份到这个账号。")
    }

    Repeater {
        model: page.model.rows
        delegate: Loader {
            id: entry
            required property string rowKey
            required property string kind
            required property string title
            required property string subtitle
            required property var avatar
            required property string backupId
            required property string peer
            width: parent ? parent.width : 0
            sourceComponent: kind === "backup" ? heading : chatRow

            Component {
                id: heading
                Item {
                    objectName: "backup-heading-" + entry.backupId
                    implicitHeight: section.implicitHeight
                    SectionTitle { id: section; title: entry.title }
                    Text {
                        objectName: "backup-delete"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: "🗑"
                        font.pixelSize: 18
                        color: AppTheme.onSurfaceVariant
                        ToolTip.visible: deleteHover.hovered
                        ToolTip.text: L10n.t("删除")
                        HoverHandler { id: deleteHover }
                        TapHandler { onTapped: page.model.deleteBackup(entry.backupId) }
                        Accessible.role: Accessible.Button
                        Accessible.name: L10n.t("删除")
                        Accessible.onPressAction: page.model.deleteBackup(entry.backupId)
                    }
                }
            }
            Component {
                id: chatRow
                ListRow {
                    objectName: "backup-thread-" + entry.rowKey
                    title: entry.title
                    subtitle: entry.subtitle
                    leading: ChatAvatar {
                        avatarRadius: 20
                        seed: entry.avatar.seed
                        label: entry.avatar.label
                        picked: entry.avatar.picked
                    }
                    hasSecondLineMark: true
                    secondLineMark: Text {
                        textFormat: Text.PlainText
                        text: "›"
                        font.pixelSize: 16
                        color: AppTheme.outline
                        transform: Scale {
                            origin.x: 4
                            xScale: Qt.application.layoutDirection === Qt.RightToLeft ? -1 : 1
                        }
                    }
                    onTapped: page.model.openThread(entry.backupId, entry.peer)
                }
            }
        }
    }
}
