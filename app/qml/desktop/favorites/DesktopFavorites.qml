import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The favorites column of the home: header with "新建笔记", search, the kind
// chips, then one row per favorite of the current sub-account.
Item {
    id: column
    objectName: "favorites"
    required property FavoriteListModel model
    function focusSearch() { search.focusField() }

    DesktopListHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: L10n.t("收藏")
        actions: Text {
            objectName: "favorites-new-note"
            textFormat: Text.PlainText
            text: "📝"
            font.pixelSize: 20
            color: AppTheme.onSurfaceVariant
            HoverHandler { id: newHover }
            ToolTip.visible: newHover.hovered
            ToolTip.delay: 400
            ToolTip.text: L10n.t("新建笔记")
            TapHandler { onTapped: column.model.newNote() }
            Accessible.role: Accessible.Button
            Accessible.name: L10n.t("新建笔记")
            Accessible.onPressAction: column.model.newNote()
        }
    }
    SearchBox {
        id: search
        objectName: "favorites-search"
        anchors { left: parent.left; right: parent.right; top: header.bottom }
        hint: L10n.t("搜索")
        onTextChanged: column.model.search = text
    }
    Flow {
        id: chips
        objectName: "favorites-chips"
        anchors { left: parent.left; right: parent.right; top: search.bottom; leftMargin: 12; rightMargin: 12 }
        spacing: 8
        bottomPadding: 8
        Repeater {
            model: column.model.chips
            delegate: Rectangle {
                required property var modelData
                objectName: "favorites-chip-" + (modelData.key === "" ? "all" : modelData.key)
                height: 30
                width: chipText.implicitWidth + 24
                radius: 15
                color: modelData.selected ? AppTheme.desktopChipSelected : AppTheme.desktopField
                Text {
                    id: chipText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: parent.modelData.label
                    font.pixelSize: 13 * AppTheme.textScale
                    font.weight: parent.modelData.selected ? Font.DemiBold : Font.Normal
                    color: parent.modelData.selected ? AppTheme.desktopChipSelectedText : AppTheme.onSurfaceVariant
                }
                TapHandler { onTapped: column.model.chooseChip(parent.modelData.key) }
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.label
                Accessible.checkable: true
                Accessible.checked: modelData.selected
                Accessible.onPressAction: column.model.chooseChip(modelData.key)
            }
        }
    }
    ListView {
        id: list
        objectName: "favorites-rows"
        anchors { left: parent.left; right: parent.right; top: chips.bottom; bottom: parent.bottom }
        clip: true
        model: column.model
        footer: EmptyState {
            objectName: "favorites-empty"
            visible: column.model.empty
            height: visible ? implicitHeight : 0
            width: ListView.view ? ListView.view.width : 0
            icon: "⭐"
            text: column.model.emptyText
        }
        delegate: ListRow {
            id: row
            required property int index
            required property var model
            objectName: "favorite-row-" + row.index
            width: ListView.view.width
            leading: FavoriteThumb {
                side: 44
                kind: row.model.kind
                thumb: row.model.thumb
                duration: row.model.duration
            }
            title: row.model.title
            subtitle: row.model.subtitle
            trailingText: row.model.time
            selected: row.model.selected
            menuEntries: column.model.menuEntries(row.index)
            onTapped: column.model.open(row.index)
            onMenuChosen: (entry) => column.model.chooseMenu(row.index, entry)
        }
    }
}
