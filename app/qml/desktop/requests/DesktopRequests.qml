import QtQuick
import QtQuick.Layouts
import Sorvani.App

// The pane of friend requests: the filter between received and sent ones,
// and a row per request; received rows carry the answers and their menu.
Rectangle {
    id: page
    objectName: "requests-page"
    required property RequestsPageModel model
    color: AppTheme.desktopPanel

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PanelHeader {
            Layout.fillWidth: true
            title: page.model.title
        }
        FilterChips {
            objectName: "requests-filters"
            Layout.fillWidth: true
            Layout.topMargin: 8
            items: page.model.filters
            selected: page.model.sentShown
            onChanged: (value) => page.model.showSent(value)
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            EmptyState {
                objectName: "requests-empty"
                visible: page.model.empty
                anchors.centerIn: parent
                icon: "📭"
                text: page.model.emptyText
            }
            ListView {
                objectName: "requests-rows"
                anchors.fill: parent
                anchors.topMargin: 4
                clip: true
                model: page.model.rows
                delegate: ListRow {
                    id: row
                    required property var model
                    objectName: "request-row-" + row.model.key
                    width: ListView.view.width
                    leading: SidAvatar { avatarRadius: 20; seed: row.model.sid; label: row.model.name }
                    title: row.model.name
                    subtitle: row.model.subtitle
                    onTapped: page.model.open(row.model.key)
                    hasTrailing: row.model.received
                    trailing: Row {
                        objectName: "request-answers"
                        spacing: 8
                        TextButton {
                            objectName: "request-decline"
                            anchors.verticalCenter: parent.verticalCenter
                            text: page.model.declineLabel
                            onClicked: page.model.decline(row.model.key)
                        }
                        ConfirmButton {
                            objectName: "request-accept"
                            anchors.verticalCenter: parent.verticalCenter
                            text: page.model.acceptLabel
                            onClicked: page.model.accept(row.model.key)
                        }
                        Rectangle {
                            id: more
                            objectName: "request-more"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 32
                            height: 32
                            radius: 16
                            color: moreHover.hovered ? AppTheme.desktopHover : "transparent"
                            HoverHandler { id: moreHover }
                            TapHandler {
                                onTapped: {
                                    const at = more.mapToItem(null, 0, more.height)
                                    page.model.more(row.model.key, at.x, at.y)
                                }
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: "⋯"
                                font.pixelSize: 18
                                color: AppTheme.onSurfaceVariant
                            }
                            Accessible.role: Accessible.Button
                            Accessible.name: page.model.moreLabel
                            Accessible.onPressAction: {
                                const at = more.mapToItem(null, 0, more.height)
                                page.model.more(row.model.key, at.x, at.y)
                            }
                        }
                    }
                }
            }
        }
    }
}
