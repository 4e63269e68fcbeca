import QtQuick
import Sorvani.App

// The pill of the current account in the contacts tab's bar, shown once the
// account's card has scrolled away: it fades in and slides down into place,
// and out the same way; hidden, it takes no taps. A tap opens the account's
// page.
Item {
    id: island
    required property AccountInfoModel model
    property bool shown: false
    objectName: "account-island"
    width: Math.min(pill.implicitWidth, parent ? parent.width : pill.implicitWidth)
    height: 40
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    enabled: shown
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    Accessible.role: Accessible.Button
    Accessible.name: island.model.username
    Accessible.onPressAction: island.model.openInfo()

    Rectangle {
        id: pill
        implicitWidth: name.implicitWidth + 58
        width: parent.width
        height: parent.height
        y: island.shown ? 0 : -0.4 * height
        Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        radius: height / 2
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "white"
        ChatAvatar {
            id: face
            anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
            avatarRadius: 16
            seed: island.model.avatar.seed ?? ""
            label: island.model.avatar.label ?? ""
            picked: island.model.avatar.picked ?? ""
            picture: island.model.avatar.picture
        }
        Text {
            id: name
            objectName: "account-island-name"
            anchors { left: face.right; leftMargin: 8; right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            text: island.model.username
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 15 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        MouseArea { anchors.fill: parent; onClicked: island.model.openInfo() }
    }
}
