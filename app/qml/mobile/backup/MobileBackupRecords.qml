import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "备份记录" of one account: a card per source account under its
// heading and delete button, a row per backed-up chat that opens it.
Rectangle {
    id: page
    objectName: "mobile-backup-records"
    required property BackupRecordsModel model
    signal back()
    color: AppTheme.settingsBackground

    MobileAppBar { id: bar; width: parent.width; color: page.color; title: L10n.t("备份记录"); onBack: page.back() }

    Text {
        objectName: "backup-records-empty"
        visible: page.model.empty
        anchors.centerIn: parent
        width: parent.width - 64
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: L10n.t("还没有备份记录。在同一身份下的其他账号里选\"备份聊天记录\"，可以把记录备份到这个账号。")
        font.pixelSize: 15 * AppTheme.textScale
        color: AppTheme.outline
    }

    ListView {
        objectName: "backup-records-list"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom; leftMargin: 12; rightMargin: 12 }
        clip: true
        bottomMargin: 16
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
            width: ListView.view.width
            sourceComponent: kind === "backup" ? heading : threadRow

            Component {
                id: heading
                Item {
                    objectName: "backup-heading-" + entry.backupId
                    implicitHeight: label.implicitHeight
                    SectionLabel {
                        id: label
                        width: parent.width - remove.width
                        elide: Text.ElideRight
                        text: entry.title
                    }
                    ToolButton {
                        id: remove
                        objectName: "backup-delete"
                        anchors { right: parent.right; bottom: parent.bottom }
                        flat: true
                        text: "🗑"
                        font.pixelSize: 18
                        Accessible.name: L10n.t("删除")
                        ToolTip.text: L10n.t("删除")
                        ToolTip.visible: hovered
                        background: Rectangle { radius: 18; color: parent.down ? AppTheme.desktopHover : "transparent" }
                        onClicked: page.model.deleteBackup(entry.backupId)
                    }
                }
            }
            Component {
                id: threadRow
                BackupListRow {
                    objectName: "backup-thread-" + entry.rowKey
                    restColor: AppTheme.surface
                    title: entry.title
                    subtitle: entry.subtitle
                    face.seed: entry.avatar.seed ?? ""
                    face.label: entry.avatar.label ?? ""
                    face.picked: entry.avatar.picked ?? ""
                    mark: Text {
                        textFormat: Text.PlainText
                        text: L10n.rightToLeft ? "‹" : "›"
                        font.pixelSize: 20
                        color: AppTheme.outline
                    }
                    onTapped: page.model.openThread(entry.backupId, entry.peer)
                }
            }
        }
    }
}
