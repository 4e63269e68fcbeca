import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// The pane of a group being created: type, hint, creation status, each
// invitee's answer, and the buttons to give up or create.
Rectangle {
    id: page
    objectName: "group-draft"
    required property GroupDraftPaneModel model
    color: AppTheme.desktopPanel

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PanelHeader {
            Layout.fillWidth: true
            title: page.model.title
        }
        RowLayout {
            objectName: "group-draft-type"
            visible: page.model.single
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 12
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: L10n.t("群类型")
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.onSurface
            }
            Text {
                textFormat: Text.PlainText
                text: L10n.t("单群主群")
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.onSurfaceVariant
            }
        }
        Text {
            objectName: "group-draft-hint"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 12
            text: page.model.hint
            wrapMode: Text.Wrap
            font.pixelSize: 13 * AppTheme.textScale
            color: page.model.failed ? AppTheme.error : AppTheme.onSurfaceVariant
        }
        RowLayout {
            objectName: "group-draft-status"
            visible: page.model.statusShown
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 8
            spacing: 8
            BusyIndicator {
                objectName: "group-draft-progress"
                visible: page.model.busy
                running: visible
                implicitWidth: 14
                implicitHeight: 14
                padding: 0
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: page.model.statusText
                wrapMode: Text.Wrap
                font.pixelSize: 13 * AppTheme.textScale
                color: page.model.busy ? AppTheme.onSurface : AppTheme.error
            }
        }
        ListView {
            objectName: "group-draft-invitees"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 8
            clip: true
            model: page.model.invitees
            delegate: ListRow {
                id: row
                required property var model
                objectName: "group-draft-invitee-" + row.model.sid
                width: ListView.view.width
                leading: ChatAvatar {
                    avatarRadius: 20
                    seed: row.model.avatar.seed
                    label: row.model.avatar.label
                    picked: row.model.avatar.picked
                    picture: row.model.avatar.picture
                }
                title: row.model.name
                hasSecondLineMark: true
                secondLineMark: Text {
                    objectName: "group-draft-answer"
                    textFormat: Text.PlainText
                    text: row.model.answer
                    font.pixelSize: 13 * AppTheme.textScale
                    color: row.model.tone === "primary" ? AppTheme.primary
                         : row.model.tone === "error" ? AppTheme.error : AppTheme.outline
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.desktopBorder }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 12
            Item { Layout.fillWidth: true }
            Button {
                id: cancel
                objectName: "group-draft-cancel"
                text: L10n.t("放弃创建")
                enabled: !page.model.busy
                font.pixelSize: 14 * AppTheme.textScale
                onClicked: page.model.cancel()
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: cancel.text
                    font: cancel.font
                    color: AppTheme.primary
                    opacity: cancel.enabled ? 1 : 0.5
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitWidth: 96
                    implicitHeight: 36
                    radius: 8
                    color: cancel.hovered && cancel.enabled ? AppTheme.desktopHover : "transparent"
                    border.width: 1
                    border.color: cancel.enabled ? AppTheme.outline : AppTheme.disabled
                }
            }
            ConfirmButton {
                objectName: "group-draft-create"
                visible: page.model.canCreate
                text: L10n.t("创建")
                onClicked: page.model.create()
            }
        }
    }
}
