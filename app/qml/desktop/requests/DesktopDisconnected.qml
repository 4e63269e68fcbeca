import QtQuick
import QtQuick.Layouts
import Sorvani.App

// The pane of disconnected friends: where each one's re-application
// stands, and the button that asks again.
Rectangle {
    id: page
    objectName: "disconnected-page"
    required property DisconnectedPageModel model
    color: AppTheme.desktopPanel

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PanelHeader {
            Layout.fillWidth: true
            title: page.model.title
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            EmptyState {
                objectName: "disconnected-empty"
                visible: page.model.empty
                anchors.centerIn: parent
                icon: "🔌"
                text: page.model.emptyText
            }
            ListView {
                objectName: "disconnected-rows"
                anchors.fill: parent
                anchors.topMargin: 4
                clip: true
                model: page.model.rows
                delegate: ListRow {
                    id: row
                    required property var model
                    objectName: "disconnected-row-" + row.model.sid
                    width: ListView.view.width
                    leading: ChatAvatar {
                        avatarRadius: 20
                        seed: row.model.avatar.seed
                        label: row.model.avatar.label
                        picked: row.model.avatar.picked
                        picture: row.model.avatar.picture
                    }
                    title: row.model.name
                    subtitle: row.model.status
                    onTapped: page.model.reapply(row.model.sid)
                    hasTrailing: true
                    trailing: TextButton {
                        objectName: "disconnected-reapply"
                        text: page.model.reapplyLabel
                        onClicked: page.model.reapply(row.model.sid)
                    }
                }
            }
        }
    }
}
