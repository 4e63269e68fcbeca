import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// "群信息": avatar and name, status or member count, type, the invite and
// proposals buttons, the announcement, the members, the group's actions.
PanePage {
    id: page
    objectName: "group-info-page"
    required property GroupInfoModel model
    signal invite()
    signal proposals()
    title: model.title
    canClose: true

    Item { width: parent.width; height: 8 }
    ChatAvatar {
        objectName: "group-info-avatar"
        anchors.horizontalCenter: parent.horizontalCenter
        avatarRadius: 22
        rounded: true
        seed: page.model.avatar.seed ?? ""
        label: page.model.avatar.label ?? ""
        picked: page.model.avatar.picked ?? ""
        picture: page.model.avatar.picture
    }
    Text {
        objectName: "group-info-name"
        textFormat: Text.PlainText
        width: parent.width - 40
        x: 20
        topPadding: 10
        horizontalAlignment: Text.AlignHCenter
        text: page.model.name
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.pixelSize: 18 * AppTheme.textScale
        font.bold: true
        color: AppTheme.onSurface
    }
    Text {
        objectName: "group-info-status"
        textFormat: Text.PlainText
        width: parent.width - 40
        x: 20
        topPadding: 4
        horizontalAlignment: Text.AlignHCenter
        text: page.model.statusLine
        elide: Text.ElideRight
        font.pixelSize: 13 * AppTheme.textScale
        color: page.model.statusIsNote ? AppTheme.error : AppTheme.outline
    }
    Text {
        objectName: "group-info-type"
        textFormat: Text.PlainText
        width: parent.width - 40
        x: 20
        topPadding: 2
        horizontalAlignment: Text.AlignHCenter
        text: page.model.typeName
        font.pixelSize: 12.5 * AppTheme.textScale
        color: AppTheme.outline
    }
    Item { width: parent.width; height: 14 }
    Row {
        objectName: "group-info-buttons"
        visible: page.model.usable
        anchors.left: parent.left
        anchors.leftMargin: 20
        spacing: 12
        readonly property real buttonWidth: (page.width - 40 - spacing) / 2
        ConfirmButton {
            objectName: "group-info-invite"
            width: parent.buttonWidth
            text: L10n.t("邀请好友入群")
            onClicked: page.invite()
        }
        ConfirmButton {
            id: proposalsButton
            objectName: "group-info-proposals"
            width: parent.buttonWidth
            text: L10n.t("管理提案")
            onClicked: page.proposals()
            UnreadBadge {
                objectName: "group-info-proposals-badge"
                visible: page.model.openProposals > 0
                count: page.model.openProposals
                anchors { right: parent.right; top: parent.top; margins: -4 }
            }
        }
    }
    Item { width: parent.width; height: page.model.usable ? 14 : 0 }
    Divider {}
    SectionTitle {
        objectName: "group-info-announcement-section"
        title: L10n.t("群公告")
        trailing: Text {
            objectName: "group-info-announce"
            visible: page.model.canAnnounce
            textFormat: Text.PlainText
            text: "✎"
            font.pixelSize: 16
            color: AppTheme.onSurfaceVariant
            HoverHandler { id: editHover; cursorShape: Qt.PointingHandCursor }
            ToolTip.visible: editHover.hovered
            ToolTip.delay: 400
            ToolTip.text: L10n.t("修改群公告")
            TapHandler { onTapped: page.model.run("announce") }
            Accessible.role: Accessible.Button
            Accessible.name: L10n.t("修改群公告")
            Accessible.onPressAction: page.model.run("announce")
        }
    }
    TextEdit {
        objectName: "group-info-announcement"
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        width: parent.width - 36
        x: 18
        bottomPadding: 12
        // Named, so a mirrored layout flips it: a member's text may run from the left by itself.
        horizontalAlignment: TextEdit.AlignLeft
        wrapMode: TextEdit.Wrap
        text: page.model.announcement !== "" ? page.model.announcement : L10n.t("暂无公告")
        font.pixelSize: 13.5 * AppTheme.textScale
        color: page.model.announcement !== "" ? AppTheme.onSurface : AppTheme.outline
    }
    Divider {}
    SectionTitle { objectName: "group-info-members-title"; title: page.model.membersTitle }
    Repeater {
        model: page.model.members
        delegate: ListRow {
            id: memberRow
            required property var modelData
            objectName: "group-member-" + modelData.sid
            width: page.width
            title: modelData.name
            leading: ChatAvatar {
                avatarRadius: 18
                seed: memberRow.modelData.avatar.seed ?? ""
                label: memberRow.modelData.avatar.label ?? ""
                picked: memberRow.modelData.avatar.picked ?? ""
                picture: memberRow.modelData.avatar.picture
            }
            titleExtras: Row {
                spacing: 6
                Text {
                    visible: memberRow.modelData.me
                    textFormat: Text.PlainText
                    text: L10n.t("（我）")
                    font.pixelSize: 13 * AppTheme.textScale
                    color: AppTheme.outline
                }
                KindTag {
                    visible: memberRow.modelData.admin
                    label: L10n.t("管理员")
                }
            }
            onTapped: {
                const at = memberRow.mapToItem(null, memberRow.width / 2, memberRow.height / 2)
                page.model.openMember(modelData.sid, at.x, at.y)
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: (point) => {
                    const at = memberRow.mapToItem(null, point.position.x, point.position.y)
                    page.model.openMemberMenu(memberRow.modelData.sid, at.x, at.y)
                }
            }
        }
    }
    Divider {}
    Repeater {
        model: page.model.rows
        delegate: DesktopInfoRow {
            required property var modelData
            objectName: "group-info-" + modelData.key
            title: modelData.label
            tint: modelData.danger ? AppTheme.error : AppTheme.onSurface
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
