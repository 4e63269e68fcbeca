import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The home once an identity is current: the rail, the list column of the
// chosen section and the right pane; the no-account view while the identity
// has no open account.
Rectangle {
    id: home
    objectName: "home"
    required property ApplicationRoot appRoot
    property QtObject model: appRoot.newHome()
    color: AppTheme.desktopPanel
    focus: true
    Keys.onEscapePressed: home.model.close()

    Rectangle {
        id: rail
        objectName: "home-rail"
        width: 64
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        color: AppTheme.desktopRail
        Column {
            anchors { top: parent.top; topMargin: 12; horizontalCenter: parent.horizontalCenter }
            Repeater {
                model: home.model.railItems.filter(item => item.section !== "settings")
                delegate: RailButton {
                    required property var modelData
                    objectName: "rail-" + modelData.section
                    icon: modelData.icon
                    label: modelData.label
                    badge: modelData.badge
                    selected: home.model.highlighted === modelData.section
                    onTapped: home.model.select(modelData.section)
                }
            }
        }
        Column {
            anchors { bottom: parent.bottom; bottomMargin: 12; horizontalCenter: parent.horizontalCenter }
            spacing: 8
            RailButton {
                objectName: "rail-identity"
                icon: "🪪"
                label: L10n.t("切换账号")
                onTapped: switcher.open()
            }
            RailButton {
                objectName: "rail-settings"
                icon: "⚙"
                label: L10n.t("设置")
                selected: home.model.highlighted === "settings"
                onTapped: home.model.select("settings")
            }
        }
    }
    Rectangle { id: railDivider; x: rail.width; width: 1; height: parent.height; color: AppTheme.desktopBorder }

    Item {
        anchors { left: railDivider.right; right: parent.right; top: parent.top; bottom: parent.bottom }

        NoAccountView {
            anchors.fill: parent
            visible: home.model.noAccount
            onAddAccount: addAccount.open()
        }

        Item {
            anchors.fill: parent
            visible: !home.model.noAccount
            Rectangle {
                id: listColumn
                objectName: "home-list-" + home.model.section
                width: home.model.listColumnWidth(home.width)
                height: parent.height
                color: AppTheme.desktopPanel
                // The sections' screens come later; each shows its empty list.
                DesktopEmpty {
                    anchors.centerIn: parent
                    icon: home.model.railItems.find(item => item.section === home.model.section)?.icon ?? ""
                    text: L10n.t("暂无内容")
                }
            }
            Rectangle { id: listDivider; x: listColumn.width; width: 1; height: parent.height; color: AppTheme.desktopBorder }
            Rectangle {
                objectName: "home-pane"
                anchors { left: listDivider.right; right: parent.right; top: parent.top; bottom: parent.bottom }
                color: home.model.paneMaxWidth === 0 ? AppTheme.desktopPanel : AppTheme.desktopRail
                PanePlaceholder { anchors.fill: parent; visible: home.model.paneKey.length === 0 }
            }
        }
    }

    AccountSwitcher { id: switcher; appRoot: home.appRoot; onAddAccount: addAccount.open() }
    AddAccountDialog { id: addAccount; appRoot: home.appRoot }
}
