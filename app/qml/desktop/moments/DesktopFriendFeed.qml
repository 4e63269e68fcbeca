import QtQuick
import Sorvani.App

// One list of a friend's profile feed in the right pane, under a header
// with the way back to the friend's page: the moments as rows, read only,
// or the public notes.
Rectangle {
    id: page
    objectName: model && model.notes ? "friend-notes-page" : "friend-moments-page"
    required property FriendFeedListModel model
    color: AppTheme.desktopPanel

    PanelHeader {
        id: header
        width: parent.width
        title: page.model.title
        canGoBack: true
        onBack: page.model.back()
    }
    ListView {
        objectName: page.model.notes ? "friend-notes-list" : "friend-moments-list"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        clip: true
        model: page.model.rows
        delegate: Loader {
            required property var modelData
            width: ListView.view.width
            sourceComponent: page.model.notes ? noteRow : momentRow
            Component {
                id: momentRow
                MomentRow { row: modelData }
            }
            Component {
                id: noteRow
                DesktopInfoRow {
                    objectName: "friend-note-" + modelData.id
                    icon: "📝"
                    title: modelData.title
                    subtitle: modelData.time
                    enabled: true
                    onTapped: page.model.openNote(modelData.id)
                }
            }
        }
    }
    Text {
        objectName: "friend-feed-empty"
        visible: page.model.rows.length === 0
        anchors.centerIn: parent
        width: parent.width - 64
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: page.model.emptyText
        font.pixelSize: 14 * AppTheme.textScale
        color: AppTheme.outline
    }
}
