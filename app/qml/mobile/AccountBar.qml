import QtQuick
import Sorvani.App

// The "标签页" home style's bar: the identity button, then one tab per open
// account of the identity; the current one is joined to the page below.
Item {
    id: accountBar
    objectName: "account-bar"
    // Each: uid, label, selected, divider, dot.
    property var tabs: []
    property bool otherUnread: false
    signal identityTapped()
    signal tabTapped(string uid)
    height: 42

    TextMetrics { id: eightN; text: "nnnnnnnn"; font.pixelSize: 14 * AppTheme.textScale }
    TextMetrics { id: fifteenN; text: "nnnnnnnnnnnnnnn"; font.pixelSize: 18 * AppTheme.textScale; font.weight: Font.DemiBold }

    IdentityButton {
        id: identity
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        size: 30
        shadow: false
        otherUnread: accountBar.otherUnread
        onTapped: accountBar.identityTapped()
    }
    ListView {
        id: tabList
        anchors { left: identity.right; leftMargin: 8; right: parent.right; top: parent.top; bottom: parent.bottom }
        orientation: ListView.Horizontal
        clip: true
        model: accountBar.tabs
        currentIndex: accountBar.tabs.findIndex(tab => tab.selected)
        highlightMoveDuration: 250
        delegate: Item {
            id: accountTab
            required property var modelData
            objectName: "account-tab-" + modelData.uid
            width: 9 + label.width + 15
            height: tabList.height
            // The selected tab joins the page below: rounded at the top only.
            Rectangle {
                visible: accountTab.modelData.selected
                width: parent.width
                height: parent.height
                radius: 7
                color: AppTheme.dark ? AppTheme.surface : "#F2F3F5"
                Rectangle { y: parent.height - 7; width: parent.width; height: 7; color: parent.color }
            }
            Rectangle {
                objectName: "account-tab-divider"
                visible: accountTab.modelData.divider
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: 14
                color: AppTheme.outlineVariant
            }
            Text {
                id: label
                anchors.left: parent.left
                anchors.leftMargin: 9
                anchors.verticalCenter: parent.verticalCenter
                width: accountTab.modelData.selected
                       ? Math.max(eightN.advanceWidth, Math.min(fifteenN.advanceWidth, implicitWidth)) : eightN.advanceWidth
                clip: true
                textFormat: Text.PlainText
                text: accountTab.modelData.label
                font.pixelSize: (accountTab.modelData.selected ? 18 : 14) * AppTheme.textScale
                font.weight: accountTab.modelData.selected ? Font.DemiBold : Font.Normal
                color: accountTab.modelData.selected ? AppTheme.onSurface : AppTheme.onSurfaceVariant
            }
            Rectangle {
                visible: accountTab.modelData.dot
                anchors.left: label.right
                anchors.leftMargin: 6
                y: label.y - 2
                width: 6
                height: 6
                radius: 3
                color: AppTheme.error
            }
            TapHandler { onTapped: if (!accountTab.modelData.selected) accountBar.tabTapped(accountTab.modelData.uid) }
        }
    }
}
