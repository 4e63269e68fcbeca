import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// The settings section's list column: the account, the settings of the
// device and of the identity, the help links and the version line.
Item {
    id: list
    objectName: "settings-list"
    required property SettingsListModel model

    DesktopListHeader { id: header; width: parent.width; title: list.model ? list.model.title : "" }

    ListView {
        id: rows
        objectName: "settings-rows"
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: list.model
        ScrollBar.vertical: ScrollBar {}
        delegate: Loader {
            id: entry
            required property string key
            required property string kind
            required property string icon
            required property string title
            required property string subtitle
            required property string value
            required property bool selected
            required property bool destructive
            required property var avatar
            objectName: "settings-" + key
            width: ListView.view.width
            sourceComponent: kind === "divider" ? divider : kind === "account" ? accountRow : settingsItem

            Component {
                id: divider
                Item {
                    implicitHeight: 16
                    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 1; color: AppTheme.divider }
                }
            }
            Component {
                id: accountRow
                Rectangle {
                    implicitHeight: accountContent.implicitHeight + 20
                    color: {
                        const look = Kit.rowLook(entry.selected, accountHover.hovered)
                        return look === Kit.Selected ? AppTheme.desktopSelectedRow
                             : look === Kit.Hovered ? AppTheme.desktopHover : "transparent"
                    }
                    HoverHandler { id: accountHover; cursorShape: Qt.PointingHandCursor }
                    TapHandler { onTapped: list.model.activate(entry.key) }
                    Accessible.role: Accessible.Button
                    Accessible.name: entry.title
                    Accessible.onPressAction: list.model.activate(entry.key)
                    RowLayout {
                        id: accountContent
                        anchors { fill: parent; leftMargin: 14; rightMargin: 14 }
                        spacing: 12
                        ChatAvatar {
                            avatarRadius: 28
                            seed: entry.avatar.seed
                            label: entry.avatar.label
                            picked: entry.avatar.picked
                            picture: entry.avatar.picture
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3
                            Text {
                                objectName: "settings-account-name"
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: entry.title
                                elide: Text.ElideRight
                                font.pixelSize: 17 * AppTheme.textScale
                                font.weight: Font.DemiBold
                                color: AppTheme.onSurface
                            }
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                visible: entry.subtitle !== ""
                                text: entry.subtitle
                                elide: Text.ElideRight
                                font.pixelSize: 13.5 * AppTheme.textScale
                                color: AppTheme.outline
                            }
                        }
                        ToolButton {
                            id: qrButton
                            objectName: "settings-account-qr"
                            ToolTip.visible: hovered
                            ToolTip.text: L10n.t("我的二维码")
                            contentItem: Item {
                                DrawnIcon {
                                    objectName: "settings-account-qr-icon"
                                    anchors.centerIn: parent
                                    width: 20
                                    height: 20
                                    name: "qr"
                                    color: AppTheme.primary
                                }
                            }
                            background: Rectangle {
                                implicitWidth: 36
                                implicitHeight: 36
                                radius: 8
                                color: qrButton.hovered ? AppTheme.desktopHover : "transparent"
                            }
                            onClicked: list.model.openQr()
                        }
                    }
                }
            }
            Component {
                id: settingsItem
                SettingsItem {
                    icon: entry.icon
                    title: entry.title
                    value: entry.value
                    selected: entry.selected
                    destructive: entry.destructive
                    onTapped: list.model.activate(entry.key)
                }
            }
        }
        footer: Item {
            width: rows.width
            height: version.implicitHeight + 36
            Text {
                id: version
                objectName: "settings-version"
                textFormat: Text.PlainText
                y: 20
                anchors.horizontalCenter: parent.horizontalCenter
                text: list.model ? list.model.versionLine : ""
                font.pixelSize: 12 * AppTheme.textScale
                color: AppTheme.outline
            }
        }
    }
}
