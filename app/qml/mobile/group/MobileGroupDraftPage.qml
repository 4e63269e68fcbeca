import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's page of a group being created: the type, the validity hint
// (or the failure), the creation under way or why it is not done, each
// invitee's answer, and "放弃创建" and "创建" at the bottom. Once the group
// exists its conversation takes this page's place.
Rectangle {
    id: page
    objectName: "mobile-group-draft"
    required property ScreenPages screenPages
    required property HomeModel home
    required property string draftId
    signal back()
    property GroupDraftPaneModel model: screenPages.newDraftPane(home, draftId, page)
    color: AppTheme.settingsBackground

    Connections {
        target: page.model
        function onClosed() { page.back() }
    }

    MobileAppBar {
        id: bar
        width: parent.width
        title: page.model ? page.model.title : ""
        onBack: page.back()
    }

    Flickable {
        visible: page.model !== null
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: buttons.top }
        contentHeight: content.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: content
            x: 12
            width: page.width - 24
            spacing: 12
            SettingsGroup {
                width: parent.width
                visible: page.model !== null && page.model.single
                SettingsRow {
                    objectName: "group-draft-type"
                    width: parent.width
                    title: L10n.t("群类型")
                    value: L10n.t("单群主群")
                    trailingElement: Item { width: 0; height: 1 }
                }
            }
            Text {
                objectName: "group-draft-hint"
                x: 4
                width: parent.width - 8
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: page.model ? page.model.hint : ""
                font.pixelSize: 13 * AppTheme.textScale
                color: page.model && page.model.failed ? AppTheme.error : AppTheme.outline
            }
            Row {
                objectName: "group-draft-status"
                visible: page.model !== null && page.model.statusShown
                x: 4
                width: parent.width - 8
                spacing: 8
                BusyIndicator {
                    objectName: "group-draft-progress"
                    visible: page.model !== null && page.model.busy
                    running: visible
                    width: visible ? 16 : 0
                    height: 16
                    padding: 0
                }
                Text {
                    width: parent.width - 24
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    text: page.model ? page.model.statusText : ""
                    font.pixelSize: 13 * AppTheme.textScale
                    color: page.model && page.model.busy ? AppTheme.onSurface : AppTheme.error
                }
            }
            SettingsGroup {
                width: parent.width
                Repeater {
                    model: page.model ? page.model.invitees : null
                    delegate: Item {
                        id: invitee
                        required property var model
                        property bool divided: false
                        property bool shown: true
                        objectName: "group-draft-invitee-" + invitee.model.sid
                        width: parent ? parent.width : 0
                        height: 56
                        Rectangle {
                            visible: invitee.divided
                            anchors { left: parent.left; leftMargin: 64; right: parent.right }
                            height: 1
                            color: AppTheme.divider
                        }
                        ChatAvatar {
                            id: avatar
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            avatarRadius: 18
                            seed: invitee.model.avatar.seed
                            label: invitee.model.avatar.label
                            picked: invitee.model.avatar.picked
                            picture: invitee.model.avatar.picture
                        }
                        Text {
                            anchors { left: avatar.right; leftMargin: 12; right: answer.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            textFormat: Text.PlainText
                            text: invitee.model.name
                            elide: Text.ElideRight
                            font.pixelSize: 15 * AppTheme.textScale
                            color: AppTheme.onSurface
                        }
                        Text {
                            id: answer
                            objectName: "group-draft-answer"
                            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                            width: Math.min(implicitWidth, parent.width / 2)
                            horizontalAlignment: Text.AlignRight
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            text: invitee.model.answer
                            font.pixelSize: 13 * AppTheme.textScale
                            color: invitee.model.tone === "primary" ? AppTheme.primary
                                 : invitee.model.tone === "error" ? AppTheme.error : AppTheme.outline
                        }
                    }
                }
            }
        }
    }

    Row {
        id: buttons
        visible: page.model !== null
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        height: 44
        spacing: 12
        OutlinedButton {
            objectName: "group-draft-cancel"
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("放弃创建")
            enabled: !page.model.busy
            onClicked: page.model.cancel()
        }
        ConfirmButton {
            objectName: "group-draft-create"
            visible: page.model !== null && page.model.canCreate
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("创建")
            onClicked: page.model.create()
        }
    }
}
