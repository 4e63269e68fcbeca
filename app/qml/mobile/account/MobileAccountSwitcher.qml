import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's account switcher: the identity card with the way to the
// settings, "添加账号", and the identity's open accounts, those of one user
// name framed together, the current one first and marked "前台".
MobileSheet {
    id: sheet
    objectName: "mobile-account-switcher"
    required property AccountSwitcherModel model
    signal addAccount()
    signal openSettings()
    signal openInfo(string uid)
    sideMargin: 16

    // The rows in runs of one user name, each row with its index.
    readonly property var groups: {
        const groups = []
        sheet.model.rows.forEach((row, index) => {
            if (row.groupFirst) groups.push([])
            groups[groups.length - 1].push(Object.assign({ index: index }, row))
        })
        return groups
    }

    Flickable {
        width: parent.width
        height: Math.min(column.implicitHeight, sheet.height * 0.8)
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: column
            width: parent.width
            spacing: 8
            Item {
                objectName: "switcher-identity"
                width: parent.width
                height: identityLines.implicitHeight + 8
                Column {
                    id: identityLines
                    anchors { left: parent.left; right: settingsButton.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    Text { width: parent.width; textFormat: Text.PlainText; text: L10n.t("身份"); font.pixelSize: 12 * AppTheme.textScale; color: AppTheme.outline }
                    Text {
                        objectName: "switcher-identity-note"
                        textFormat: Text.PlainText
                        width: parent.width
                        text: sheet.model.identityNote
                        elide: Text.ElideRight
                        font.pixelSize: 20 * AppTheme.textScale
                        font.bold: true
                        color: sheet.model.noteEmpty ? AppTheme.outline : AppTheme.onSurface
                    }
                }
                ToolButton {
                    id: settingsButton
                    objectName: "switcher-settings"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    flat: true
                    background: Rectangle { radius: 18; color: parent.down ? AppTheme.desktopHover : "transparent" }
                    contentItem: Text { textFormat: Text.PlainText; text: "⚙"; font.pixelSize: 20; color: AppTheme.onSurfaceVariant; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                    ToolTip.text: L10n.t("设置")
                    ToolTip.visible: hovered
                    Accessible.name: L10n.t("设置")
                    onClicked: sheet.openSettings()
                }
            }
            Text { width: parent.width; textFormat: Text.PlainText; text: L10n.t("账号"); font.pixelSize: 12 * AppTheme.textScale; color: AppTheme.outline }
            DashedAddRow {
                objectName: "switcher-add-account"
                width: parent.width
                padding: 4
                label: L10n.t("添加账号")
                onTapped: sheet.addAccount()
            }
            Repeater {
                model: sheet.groups
                delegate: Rectangle {
                    id: group
                    required property var modelData
                    objectName: "switcher-group-" + modelData.length
                    width: column.width
                    height: groupRows.implicitHeight
                    radius: 18
                    color: "transparent"
                    border.width: modelData.length > 1 ? 1 : 0
                    border.color: AppTheme.outlineVariant
                    Column {
                        id: groupRows
                        width: parent.width
                        Repeater {
                            model: group.modelData
                            delegate: AccountRow { required property var modelData; row: modelData; width: groupRows.width }
                        }
                    }
                }
            }
        }
    }

    component AccountRow: Rectangle {
        id: accountRow
        property var row: ({})
        objectName: "switcher-row-" + row.username
        implicitHeight: 64
        radius: 18
        color: row.current ? Qt.rgba(AppTheme.surfaceContainerHighest.r, AppTheme.surfaceContainerHighest.g,
                                     AppTheme.surfaceContainerHighest.b, 0.7)
                           : tap.pressed ? AppTheme.desktopHover : "transparent"
        TapHandler { id: tap; enabled: !accountRow.row.current; onTapped: { sheet.model.choose(accountRow.row.index); sheet.dismissed() } }
        ChatAvatar {
            id: avatar
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            avatarRadius: 20
            seed: accountRow.row.avatar.seed ?? ""
            label: accountRow.row.avatar.label ?? ""
            picked: accountRow.row.avatar.picked ?? ""
            picture: accountRow.row.avatar.picture
        }
        Column {
            anchors { left: avatar.right; leftMargin: 12; right: ends.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: accountRow.row.name
                elide: Text.ElideRight
                font.pixelSize: 16 * AppTheme.textScale
                font.weight: Font.DemiBold
                color: AppTheme.onSurface
            }
            Text {
                visible: accountRow.row.note !== ""
                textFormat: Text.PlainText
                width: parent.width
                text: accountRow.row.note
                elide: Text.ElideRight
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.outline
            }
        }
        Row {
            id: ends
            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
            spacing: 4
            Text {
                objectName: "switcher-foreground"
                visible: accountRow.row.current
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: L10n.t("前台")
                font.pixelSize: 13 * AppTheme.textScale
                font.bold: true
                color: AppTheme.onSurface
            }
            UnreadBadge {
                visible: !accountRow.row.current && accountRow.row.unread > 0
                anchors.verticalCenter: parent.verticalCenter
                count: accountRow.row.unread
                capped: false
            }
            ToolButton {
                objectName: "switcher-info-" + accountRow.row.username
                flat: true
                background: Rectangle { radius: 18; color: parent.down ? AppTheme.desktopHover : "transparent" }
                contentItem: Text { textFormat: Text.PlainText; text: "ⓘ"; font.pixelSize: 18; color: AppTheme.onSurfaceVariant; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                ToolTip.text: L10n.t("账号信息")
                ToolTip.visible: hovered
                Accessible.name: L10n.t("账号信息")
                onClicked: sheet.openInfo(accountRow.row.uid)
            }
        }
    }
}
