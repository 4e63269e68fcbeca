import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The "朋友圈" action of the mobile contacts page: it opens the moments page,
// its badge the unseen moments and unread notices, in full.
ToolButton {
    id: entry
    // The mobile home's HomeModel: its moments count and where the page opens.
    required property HomeModel homeModel
    readonly property int badge: {
        const found = homeModel.railItems.find(item => item.section === "moments")
        return found ? found.badge : 0
    }
    objectName: "mobile-moments-entry"
    flat: true
    text: "🌅"
    font.pixelSize: 20
    background: Rectangle { radius: 18; color: entry.down ? AppTheme.desktopHover : "transparent" }
    ToolTip.text: L10n.t("朋友圈")
    ToolTip.visible: hovered
    Accessible.name: L10n.t("朋友圈")
    onClicked: homeModel.open(["moments"])

    Rectangle {
        objectName: "mobile-moments-badge"
        visible: entry.badge > 0
        anchors { right: parent.right; top: parent.top; rightMargin: -2; topMargin: 0 }
        height: 18
        width: Math.max(18, badgeText.implicitWidth + 10)
        radius: 9
        color: AppTheme.error
        Text {
            id: badgeText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: entry.badge
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: AppTheme.onError
        }
    }
}
