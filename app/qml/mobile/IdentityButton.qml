import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The round button that opens the account switcher; a red dot while
// another account of the identity has unread messages.
Item {
    id: identity
    objectName: "identity-button"
    property int size: 46
    property bool shadow: true
    property bool otherUnread: false
    signal tapped()
    width: size
    height: size
    Accessible.role: Accessible.Button
    Accessible.name: L10n.t("切换账号")
    Accessible.onPressAction: identity.tapped()

    Rectangle {
        visible: identity.shadow
        y: 2
        width: identity.size
        height: identity.size
        radius: identity.size / 2
        color: "#26000000"
    }
    Rectangle {
        width: identity.size
        height: identity.size
        radius: identity.size / 2
        color: AppTheme.primary
        // The logo, inset by 15 % of the size.
        DrawnIcon {
            objectName: "identity-logo"
            anchors.centerIn: parent
            width: identity.size * 0.7
            height: identity.size * 0.7
            name: "logo"
            filled: true
            color: AppTheme.onPrimary
        }
    }
    Rectangle {
        objectName: "identity-other-unread"
        readonly property real diameter: Math.min(12, Math.max(9, identity.size * 0.24))
        visible: identity.otherUnread
        x: identity.size - diameter
        width: diameter
        height: diameter
        radius: diameter / 2
        color: AppTheme.error
        border.color: "white"
        border.width: 1.5
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: identity.tapped()
    }
    ToolTip.text: L10n.t("切换账号")
    ToolTip.visible: area.containsMouse
}
