import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The panel under the composer in place of the keyboard: my sticker page,
// then the eight emoji pages in one pager, with a tab per page and the
// backspace key in the bottom bar. Each page keeps its scroll position.
Rectangle {
    id: panel
    objectName: "composer-emoji-panel"
    required property EmojiPanelModel model

    implicitHeight: 260
    color: AppTheme.desktopPanel
    Component.onDestruction: if (panel.model) panel.model.closed()
    Rectangle { z: 1; width: parent.width; height: 1; color: AppTheme.desktopBorder }

    Connections {
        target: panel.model
        function onJumpRequested(page) {
            pager.currentIndex = page
            pager.positionViewAtIndex(page, ListView.Beginning)
        }
    }

    ListView {
        id: pager
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 1
        anchors.bottom: bar.top
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 0
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // Every page stays made, so each keeps where it was scrolled to.
        cacheBuffer: Math.max(0, width * panel.model.pageCount)
        model: panel.model.pageCount
        // Swipes tell the model; the pager's own start at 0 does not.
        property bool placed: false
        onCurrentIndexChanged: if (placed) panel.model.pageShown(currentIndex)
        onWidthChanged: positionViewAtIndex(currentIndex, ListView.Beginning)
        Component.onCompleted: {
            currentIndex = panel.model.page
            positionViewAtIndex(panel.model.page, ListView.Beginning)
            placed = true
        }

        delegate: Item {
            id: page
            required property int index
            width: pager.width
            height: pager.height
            // A page's cells are made once it first comes into view (once the
            // pager stands on its first page), then kept. By its index, not its
            // x: every page is made at x 0 before the pager places it.
            readonly property bool inView: pager.placed && pager.width > 0
                                           && index * pager.width < pager.contentX + pager.width
                                           && (index + 1) * pager.width > pager.contentX
            property bool reached: false
            onInViewChanged: if (inView) reached = true

            Loader {
                anchors.fill: parent
                active: page.index === 0 && panel.model.stickers !== null
                sourceComponent: StickerPage { model: panel.model.stickers }
            }

            Loader {
                anchors.fill: parent
                anchors.margins: 8
                active: page.index > 0 && page.reached
                sourceComponent: Item {
                    id: cellsPage
                    objectName: "emoji-" + page.index
                    readonly property var emojis: panel.model.emojisOf(page.index)

                    GridView {
                        id: grid
                        anchors.fill: parent
                        // Cells of at most 46 px, as many as fit the width.
                        readonly property int columns: Math.max(1, Math.ceil(width / 46))
                        cellWidth: width / columns
                        cellHeight: cellWidth
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: cellsPage.emojis
                        // Only visible cells are made: what they show is the sheet's.
                        cacheBuffer: 0
                        delegate: Item {
                            id: cell
                            required property string modelData
                            width: grid.cellWidth
                            height: grid.cellHeight
                            // The emoji itself: screen readers say its name.
                            Accessible.role: Accessible.Button
                            Accessible.name: cell.modelData
                            Accessible.onPressAction: panel.model.pick(cell.modelData)
                        }

                        // One hit area and one highlight under all the cells, which
                        // take no input themselves.
                        Rectangle {
                            visible: tap.pressed && tap.cell >= 0
                            x: (tap.cell % grid.columns) * grid.cellWidth
                            y: Math.floor(tap.cell / grid.columns) * grid.cellHeight
                            width: grid.cellWidth
                            height: grid.cellHeight
                            radius: 8
                            color: AppTheme.desktopHover
                        }
                        MouseArea {
                            id: tap
                            property int cell: -1
                            width: grid.width
                            height: Math.max(grid.height, grid.contentHeight)
                            onPressed: mouse => cell = grid.indexAt(mouse.x, mouse.y)
                            onClicked: mouse => {
                                const at = grid.indexAt(mouse.x, mouse.y)
                                if (at >= 0) panel.model.pick(cellsPage.emojis[at])
                            }
                        }
                    }

                    // The emoji drawn over the cells, all from one picture of the page.
                    EmojiSheet {
                        anchors.fill: grid
                        glyphs: panel.model.glyphsOf(page.index)
                        columns: grid.columns
                        cellWidth: grid.cellWidth
                        cellHeight: grid.cellHeight
                        contentY: grid.contentY - grid.originY
                    }
                }
            }
        }
    }

    Item {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 44
        Rectangle { width: parent.width; height: 0.5; color: AppTheme.desktopBorder }

        ListView {
            id: tabs
            objectName: "emoji-tabs"
            anchors.left: parent.left
            anchors.right: backspace.left
            anchors.verticalCenter: parent.verticalCenter
            height: 40
            orientation: ListView.Horizontal
            leftMargin: 4
            rightMargin: 4
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: panel.model.tabs
            delegate: ToolButton {
                id: tab
                required property var modelData
                required property int index
                readonly property bool current: index === panel.model.page
                objectName: "emoji-tab-" + index
                // The field keeps the focus (and its caret) while the panel is used.
                focusPolicy: Qt.NoFocus
                width: 40
                height: 40
                ToolTip.visible: hovered
                ToolTip.text: modelData.tip
                background: null
                contentItem: Item {
                    Rectangle {
                        objectName: tab.current ? "emoji-tab-selected-bg" : ""
                        anchors.centerIn: parent
                        width: 32
                        height: 28
                        radius: 8
                        color: tab.current ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                                           : "transparent"
                        // The same symbol either way: filled while selected.
                        DrawnIcon {
                            objectName: tab.current ? "emoji-tab-selected" : "emoji-tab-icon-" + tab.index
                            anchors.centerIn: parent
                            width: 22
                            height: 22
                            name: tab.modelData.icon
                            filled: tab.current
                            color: tab.current ? AppTheme.primary : AppTheme.outline
                        }
                    }
                }
                onClicked: panel.model.selectTab(index)
            }
        }

        ToolButton {
            id: backspace
            objectName: "emoji-backspace"
            focusPolicy: Qt.NoFocus
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 40
            ToolTip.visible: hovered
            ToolTip.text: panel.model.backspaceTip
            contentItem: Item {
                DrawnIcon {
                    objectName: "emoji-backspace-icon"
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    name: "backspace"
                    color: AppTheme.onSurface
                }
            }
            background: null
            // Keys and readers click it; a finger taps or holds the area over it.
            onClicked: panel.model.tapBackspace()
            HoldArea {
                anchors.fill: parent
                onTapped: panel.model.tapBackspace()
                onHeld: panel.model.holdBackspace()
                onReleased: panel.model.releaseBackspace()
                onCanceled: panel.model.releaseBackspace()
            }
        }
    }
}
