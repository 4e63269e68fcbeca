import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's favorites page, browsing ("收藏") or picking ("选择收藏"): the
// search with the filter chip, the kind filters, the cards, and while
// picking several the count with "发送".
FocusScope {
    id: screen
    required property FavoritesScreenModel model
    signal back()
    objectName: screen.model && screen.model.picker ? "favorite-pick" : "mobile-favorites"
    focus: true
    Keys.onEscapePressed: screen.back()

    Rectangle { anchors.fill: parent; color: AppTheme.dark ? AppTheme.surface : "#F2F3F5" }

    MobileAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: screen.model.title
        onBack: screen.back()
        actions: [
            ToolButton {
                objectName: screen.model.picker ? "favorites-multi" : "favorites-new-note"
                flat: true
                background: Rectangle { radius: 18; color: parent.down ? AppTheme.desktopHover : "transparent" }
                text: screen.model.picker ? (screen.model.multiSelect ? L10n.t("取消") : L10n.t("多选")) : "📝"
                font.pixelSize: screen.model.picker ? 15 : 20
                ToolTip.text: L10n.t("新建笔记")
                ToolTip.visible: hovered && !screen.model.picker
                Accessible.name: screen.model.picker ? text : L10n.t("新建笔记")
                onClicked: screen.model.picker ? screen.model.toggleMultiSelect() : screen.model.newNote()
            }
        ]
    }

    Rectangle {
        id: searchBox
        anchors { left: parent.left; right: parent.right; top: bar.bottom; margins: 12 }
        height: 40
        radius: 12
        color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "white"
        Row {
            id: lead
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            Text {
                visible: screen.model.filter === ""
                textFormat: Text.PlainText
                text: "🔍"
                font.pixelSize: 14
                color: AppTheme.outline
                anchors.verticalCenter: parent.verticalCenter
            }
            Rectangle {
                objectName: "fav-filter-chip"
                visible: screen.model.filter !== ""
                height: 28
                width: chipRow.implicitWidth + 14
                radius: 14
                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                Row {
                    id: chipRow
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    FavoriteThumb { side: 18; kind: screen.model.filter === "media" ? "image" : screen.model.filter; color: "transparent" }
                    Text {
                        textFormat: Text.PlainText
                        text: screen.model.filterLabel
                        font.pixelSize: 13 * AppTheme.textScale
                        color: AppTheme.primary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "fav-filter-clear"
                        textFormat: Text.PlainText
                        text: "✕"
                        font.pixelSize: 12
                        color: AppTheme.primary
                        anchors.verticalCenter: parent.verticalCenter
                        ToolTip.text: L10n.t("取消筛选")
                        ToolTip.visible: clearHover.hovered
                        HoverHandler { id: clearHover }
                        TapHandler { onTapped: screen.model.clearFilter() }
                        Accessible.role: Accessible.Button
                        Accessible.name: L10n.t("取消筛选")
                        Accessible.onPressAction: screen.model.clearFilter()
                    }
                }
            }
        }
        TextField {
            objectName: "favorites-search"
            anchors { left: lead.right; leftMargin: 6; right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            placeholderText: L10n.t("搜索")
            background: null
            font.pixelSize: 15 * AppTheme.textScale
            color: AppTheme.onSurface
            inputMethodHints: Qt.ImhNoPredictiveText
            onTextChanged: screen.model.search = text
        }
    }

    ListView {
        id: filterRow
        objectName: "favorites-filters"
        anchors { left: parent.left; right: parent.right; top: searchBox.bottom; topMargin: 8 }
        leftMargin: 12
        height: 34
        orientation: ListView.Horizontal
        spacing: 8
        model: screen.model.filters
        delegate: Rectangle {
            required property var modelData
            objectName: "favorites-filter-" + modelData.key
            height: 30
            width: filterText.implicitWidth + 22
            radius: 15
            color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "white"
            Text {
                id: filterText
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: parent.modelData.label
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.onSurface
            }
            TapHandler { onTapped: screen.model.chooseFilter(parent.modelData.key) }
        }
    }

    ListView {
        id: cards
        objectName: "favorites-cards"
        anchors { left: parent.left; right: parent.right; top: filterRow.bottom; topMargin: 8; bottom: sendBar.top }
        leftMargin: 12
        rightMargin: 12
        bottomMargin: 12
        spacing: 10
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        model: screen.model
        delegate: FavoriteCard {
            id: card
            owner: screen.model
            width: cards.width - 24
            HoldArea {
                anchors.fill: parent
                z: -1
                onTapped: screen.model.tap(card.index)
                onHeld: {
                    if (screen.model.picker) return
                    const at = card.mapToItem(null, card.width / 2, card.height)
                    const menu = WindowUi.openMenu(at.x, at.y, screen.model.menuEntries(card.index))
                    if (menu) menu.chosen.connect((entry) => screen.model.chooseMenu(card.index, entry))
                }
            }
        }
        Text {
            objectName: "favorites-empty"
            visible: screen.model.empty
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: screen.model.emptyText
            font.pixelSize: 15 * AppTheme.textScale
            color: AppTheme.outline
        }
    }

    Rectangle {
        id: sendBar
        objectName: "favorites-send-bar"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: screen.model.multiSelect ? 60 : 0
        visible: screen.model.multiSelect
        color: AppTheme.dark ? AppTheme.surface : "white"
        Text {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: screen.model.selectedText
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.onSurface
        }
        FilledButton {
            objectName: "favorites-send"
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            implicitWidth: 120
            implicitHeight: 40
            text: screen.model.sendLabel
            enabled: screen.model.canSend
            onClicked: screen.model.send()
        }
    }
}
