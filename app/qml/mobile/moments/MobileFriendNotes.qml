import QtQuick
import QtQuick.Layouts
import Sorvani.App

// "{p0}的笔记": a friend's public notes, each opening read only once it is
// downloaded, or why there are none.
Rectangle {
    id: page
    objectName: "friend-notes-page"
    required property FriendFeedListModel list
    signal back()
    color: AppTheme.dark ? AppTheme.surface : "white"

    MobileAppBar {
        id: bar
        width: parent.width
        title: page.list.title
        onBack: page.back()
    }
    ListView {
        objectName: "friend-notes-list"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        clip: true
        model: page.list.rows
        delegate: Rectangle {
            id: note
            required property var modelData
            required property int index
            objectName: "friend-note-" + modelData.id
            width: ListView.view.width
            implicitHeight: 64
            color: noteTap.pressed ? AppTheme.desktopHover : "transparent"
            TapHandler { id: noteTap; onTapped: page.list.openNote(note.modelData.id) }
            Accessible.role: Accessible.Button
            Accessible.name: modelData.title
            Accessible.onPressAction: page.list.openNote(modelData.id)
            RowLayout {
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
                spacing: 14
                Text { textFormat: Text.PlainText; text: "📝"; font.pixelSize: 22 }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: note.modelData.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 15 * AppTheme.textScale
                        color: AppTheme.onSurface
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: note.modelData.time
                        font.pixelSize: 12 * AppTheme.textScale
                        color: AppTheme.outline
                    }
                }
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 52 }
                visible: note.index < page.list.rows.length - 1
                height: 1
                color: AppTheme.dark ? AppTheme.outlineVariant : "#EDEDED"
            }
        }
    }
    Text {
        objectName: "friend-feed-empty"
        visible: page.list.rows.length === 0
        anchors.centerIn: parent
        width: parent.width - 64
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: page.list.emptyText
        font.pixelSize: 14 * AppTheme.textScale
        color: AppTheme.outline
    }
}
