import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "黑名单" of one sub-account: each blocked SID with "移除".
Rectangle {
    id: page
    objectName: "mobile-blacklist"
    required property BlacklistListModel model
    signal back()
    color: AppTheme.dark ? AppTheme.surface : "white"

    MobileAppBar { id: bar; width: parent.width; title: L10n.t("黑名单"); color: page.color; onBack: page.back() }
    Column {
        objectName: "blacklist-empty"
        visible: page.model.empty
        anchors.centerIn: parent
        spacing: 12
        Text { anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: "⛔"; font.pixelSize: 44; color: AppTheme.outlineVariant }
        Text {
            textFormat: Text.PlainText
            text: L10n.t("黑名单是空的")
            font.pixelSize: 17 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
    }
    ListView {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        clip: true
        model: page.model
        delegate: Item {
            required property string sid
            required property string name
            required property var avatar
            objectName: "blocked-" + sid
            width: ListView.view.width
            height: 72
            ChatAvatar {
                id: face
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                avatarRadius: 24
                seed: avatar.seed ?? ""
                label: avatar.label ?? ""
                picked: avatar.picked ?? ""
                picture: avatar.picture
            }
            Text {
                anchors { left: face.right; leftMargin: 12; right: remove.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                text: name
                elide: Text.ElideRight
                font.pixelSize: 17 * AppTheme.textScale
                color: AppTheme.onSurface
            }
            Button {
                id: remove
                objectName: "blocked-remove-" + sid
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                implicitWidth: Math.max(58, label.implicitWidth + 24)
                implicitHeight: 30
                contentItem: Text {
                    id: label
                    textFormat: Text.PlainText
                    text: L10n.t("移除")
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 15 * AppTheme.textScale
                    font.bold: true
                    color: AppTheme.onSurface
                }
                background: Rectangle { radius: 15; color: remove.down ? AppTheme.desktopHover : "transparent"; border.color: AppTheme.outline }
                onClicked: page.model.remove(sid)
            }
        }
    }
}
