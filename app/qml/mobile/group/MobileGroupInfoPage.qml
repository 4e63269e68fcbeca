import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "群信息" of one group: the avatar, name and status note, the
// type, the announcement, the members (a tap on another member opens the
// sheet of what can be done to them), then the group's actions.
Rectangle {
    id: page
    objectName: "mobile-group-info"
    required property MobilePages mobilePages
    required property HomeModel home
    required property string gid
    signal back()
    property GroupInfoModel model: mobilePages.newMobileGroupInfo(gid, page)
    // The member whose sheet is open, or empty.
    property string sheetSid: ""
    property string sheetName: ""
    color: AppTheme.settingsBackground

    function runRow(key) {
        if (key === "proposals") page.home.open(["group-proposals", page.gid])
        else if (key === "invite") page.home.open(["group-invite", page.gid])
        else page.model.run(key)
    }

    MobileAppBar {
        id: bar
        width: parent.width
        title: page.model ? page.model.title : ""
        onBack: page.back()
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

            SettingsGroup {
                width: parent.width
                Item {
                    property bool divided: false
                    property bool shown: true
                    width: parent.width
                    height: 76
                    ChatAvatar {
                        id: groupAvatar
                        objectName: "group-info-avatar"
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        avatarRadius: 26
                        rounded: true
                        seed: page.model ? page.model.avatar.seed ?? "" : ""
                        label: page.model ? page.model.avatar.label ?? "" : ""
                        picked: page.model ? page.model.avatar.picked ?? "" : ""
                        picture: page.model ? page.model.avatar.picture : undefined
                    }
                    Column {
                        anchors { left: groupAvatar.right; leftMargin: 12; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                        spacing: 4
                        Text {
                            objectName: "group-info-name"
                            width: parent.width
                            textFormat: Text.PlainText
                            text: page.model ? page.model.name : ""
                            elide: Text.ElideRight
                            font.pixelSize: 17 * AppTheme.textScale
                            font.bold: true
                            color: AppTheme.onSurface
                        }
                        Text {
                            objectName: "group-info-status"
                            visible: page.model !== null && page.model.statusIsNote
                            width: parent.width
                            textFormat: Text.PlainText
                            text: page.model ? page.model.statusLine : ""
                            elide: Text.ElideRight
                            font.pixelSize: 13 * AppTheme.textScale
                            color: AppTheme.error
                        }
                    }
                }
                SettingsRow {
                    objectName: "group-info-type"
                    width: parent.width
                    title: L10n.t("群类型")
                    value: page.model ? page.model.typeName : ""
                    trailingElement: Item { width: 0; height: 1 }
                }
            }

            SectionLabel { text: L10n.t("群公告") }
            SettingsGroup {
                width: parent.width
                Item {
                    property bool divided: false
                    property bool shown: true
                    width: parent.width
                    height: announcement.implicitHeight + 24
                    Text {
                        id: announcement
                        objectName: "group-info-announcement"
                        x: 16
                        y: 12
                        width: parent.width - 32
                        textFormat: Text.PlainText
                        // Named, so a mirrored layout flips it: a member's text may run from the left by itself.
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        text: page.model && page.model.announcement !== "" ? page.model.announcement : L10n.t("暂无公告")
                        font.pixelSize: 14 * AppTheme.textScale
                        color: page.model && page.model.announcement !== "" ? AppTheme.onSurface : AppTheme.outline
                    }
                }
            }

            SectionLabel { objectName: "group-info-members-title"; text: page.model ? page.model.membersTitle : "" }
            SettingsGroup {
                width: parent.width
                Repeater {
                    model: page.model ? page.model.members : []
                    delegate: Item {
                        id: member
                        required property var modelData
                        property bool divided: false
                        property bool shown: true
                        objectName: "group-member-" + modelData.sid
                        width: parent ? parent.width : 0
                        height: 56
                        Accessible.role: member.modelData.me ? Accessible.StaticText : Accessible.Button
                        Accessible.name: member.modelData.name
                        Accessible.onPressAction: page.openMember(member.modelData)
                        Rectangle { anchors.fill: parent; color: memberTap.pressed ? AppTheme.desktopHover : "transparent" }
                        TapHandler { id: memberTap; enabled: !member.modelData.me; onTapped: page.openMember(member.modelData) }
                        Rectangle {
                            visible: member.divided
                            anchors { left: parent.left; leftMargin: 64; right: parent.right }
                            height: 1
                            color: AppTheme.divider
                        }
                        ChatAvatar {
                            id: memberAvatar
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            avatarRadius: 18
                            seed: member.modelData.avatar.seed ?? ""
                            label: member.modelData.avatar.label ?? ""
                            picked: member.modelData.avatar.picked ?? ""
                            picture: member.modelData.avatar.picture
                        }
                        Row {
                            anchors { left: memberAvatar.right; leftMargin: 12; right: chevron.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            spacing: 6
                            Text {
                                width: Math.min(implicitWidth, parent.width - (me.visible ? me.width + 6 : 0) - (admin.visible ? admin.width + 6 : 0))
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: member.modelData.name
                                elide: Text.ElideRight
                                font.pixelSize: 15 * AppTheme.textScale
                                color: AppTheme.onSurface
                            }
                            Text {
                                id: me
                                visible: member.modelData.me
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: " " + L10n.t("（我）")
                                font.pixelSize: 13 * AppTheme.textScale
                                color: AppTheme.outline
                            }
                            KindTag {
                                id: admin
                                objectName: "group-member-admin"
                                visible: member.modelData.admin
                                anchors.verticalCenter: parent.verticalCenter
                                label: L10n.t("管理员")
                            }
                        }
                        Text {
                            id: chevron
                            visible: !member.modelData.me
                            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                            textFormat: Text.PlainText
                            text: "›"
                            font.pixelSize: 22
                            color: AppTheme.outline
                        }
                    }
                }
            }

            SettingsGroup {
                width: parent.width
                Repeater {
                    model: page.model ? page.model.phoneRows : []
                    delegate: Item {
                        id: action
                        required property var modelData
                        property bool divided: false
                        property bool shown: true
                        objectName: "group-info-" + modelData.key
                        width: parent ? parent.width : 0
                        height: 54
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.label
                        Accessible.onPressAction: page.runRow(action.modelData.key)
                        Rectangle { anchors.fill: parent; color: actionTap.pressed ? AppTheme.desktopHover : "transparent" }
                        TapHandler { id: actionTap; onTapped: page.runRow(action.modelData.key) }
                        Rectangle {
                            visible: action.divided
                            anchors { left: parent.left; leftMargin: 16; right: parent.right }
                            height: 1
                            color: AppTheme.divider
                        }
                        Text {
                            anchors { left: parent.left; leftMargin: 16; right: ends.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            textFormat: Text.PlainText
                            text: action.modelData.label
                            elide: Text.ElideRight
                            font.pixelSize: 15 * AppTheme.textScale
                            color: action.modelData.danger ? AppTheme.error : AppTheme.onSurface
                        }
                        Row {
                            id: ends
                            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                            UnreadBadge {
                                objectName: "group-info-proposals-badge"
                                visible: action.modelData.key === "proposals" && page.model.openProposals > 0
                                anchors.verticalCenter: parent.verticalCenter
                                count: page.model ? page.model.openProposals : 0
                            }
                            Text {
                                visible: !(action.modelData.key === "proposals" && page.model.openProposals > 0)
                                textFormat: Text.PlainText
                                text: "›"
                                font.pixelSize: 22
                                color: AppTheme.outline
                            }
                        }
                    }
                }
            }
        }
    }

    function openMember(member) {
        if (member.me) return
        page.sheetName = member.name
        page.sheetSid = member.sid
    }

    Loader {
        anchors.fill: parent
        active: page.sheetSid !== ""
        sourceComponent: MemberActionsSheet {
            name: page.sheetName
            entries: page.model ? page.model.memberEntries(page.sheetSid) : []
            onDismissed: page.sheetSid = ""
            onChosen: key => {
                const sid = page.sheetSid
                page.sheetSid = ""
                page.model.runMember(sid, key)
            }
        }
    }

    component SectionLabel: Text {
        x: 16
        width: parent ? parent.width - 32 : 0
        topPadding: 4
        textFormat: Text.PlainText
        font.pixelSize: 13 * AppTheme.textScale
        color: AppTheme.outline
    }
}
