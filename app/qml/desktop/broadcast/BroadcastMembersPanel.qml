import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The side panel's member list: every recipient in order; a friend's row
// opens the private chat with them.
Rectangle {
    id: panel
    objectName: "broadcast-members"
    required property BroadcastMemberListModel members
    color: AppTheme.desktopPanel

    Text {
        id: heading
        objectName: "broadcast-members-heading"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
        textFormat: Text.PlainText
        text: panel.members.heading
        font.pixelSize: 16 * AppTheme.textScale
        font.weight: Font.DemiBold
        color: AppTheme.onSurface
    }
    ListView {
        anchors { left: parent.left; right: parent.right; top: heading.bottom; topMargin: 12; bottom: parent.bottom }
        clip: true
        model: panel.members
        ScrollBar.vertical: ScrollBar {}
        delegate: ListRow {
            required property int index
            required property string sid
            required property string name
            required property var avatar
            required property bool openable
            objectName: "member-" + sid
            width: ListView.view.width
            title: name
            hasTrailing: true
            leading: ChatAvatar {
                avatarRadius: 18
                seed: avatar.seed
                label: avatar.label
                picked: avatar.picked
                picture: avatar.picture
            }
            trailing: Text {
                textFormat: Text.PlainText
                text: "💬"
                font.pixelSize: 18
                color: AppTheme.onSurfaceVariant
            }
            onTapped: if (openable) panel.members.open(index)
        }
    }
}
