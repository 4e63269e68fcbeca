import QtQuick
import Sorvani.App

// The pill above the moments while notices are unread: the newest unread
// sender's face and how many there are.
Rectangle {
    id: pill
    objectName: "moment-notices-pill"
    // As ChatAvatar takes it.
    property var avatar: ({})
    property string text
    signal tapped()
    width: pillRow.implicitWidth + 20
    height: 36
    radius: 18
    color: AppTheme.desktopHover
    Row {
        id: pillRow
        anchors.centerIn: parent
        spacing: 8
        ChatAvatar {
            anchors.verticalCenter: parent.verticalCenter
            avatarRadius: 12
            seed: pill.avatar.seed ?? ""
            label: pill.avatar.label ?? ""
            picked: pill.avatar.picked ?? ""
            picture: pill.avatar.picture
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: pill.text
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.onSurface
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: pill.tapped() }
    Accessible.role: Accessible.Button
    Accessible.name: pill.text
    Accessible.onPressAction: pill.tapped()
}
