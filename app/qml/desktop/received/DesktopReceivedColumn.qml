import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The home's links or notes column: the title, then what others sent,
// newest first, each with where it came from; a click opens it, the
// right-click menu forwards it.
Item {
    id: column
    objectName: "received-" + (link ? "links" : "notes")
    required property ReceivedListModel model
    readonly property bool link: model.kind === ReceivedListModel.Links

    DesktopListHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: column.model.title
    }
    ListView {
        id: list
        objectName: "received-rows"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        clip: true
        model: column.model
        delegate: ListRow {
            id: entry
            required property int index
            required property var model
            objectName: "received-row-" + entry.model.id
            width: ListView.view.width
            leading: ReceivedLeading {
                link: column.link
                address: entry.model.address
                picture: entry.model.picture
                side: column.link ? 22 : 44
            }
            title: entry.model.title
            detail: entry.model.address
            subtitle: entry.model.source
            trailingText: entry.model.time
            selected: entry.model.selected
            titleExtras: LoadSpinner {
                objectName: "received-opening"
                visible: entry.model.opening && !column.link
                width: 12
                height: 12
                tint: AppTheme.primary
            }
            menuEntries: column.model.menuEntries
            onTapped: column.model.open(entry.index)
            onMenuChosen: column.model.forward(entry.index)
        }
    }
    EmptyState {
        objectName: "received-empty"
        visible: column.model.empty
        anchors.centerIn: parent
        wrapWidth: column.width - 64
        icon: column.model.emptyIcon
        text: column.model.emptyText
    }
}
