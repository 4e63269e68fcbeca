import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A conversation's messages, newest at the bottom: a reversed, virtual list
// that asks its model for older rows as it nears the top; uploads still
// pending are the lowest rows.
ListView {
    id: list
    objectName: "message-list"
    verticalLayoutDirection: ListView.BottomToTop
    clip: true
    leftMargin: 20
    rightMargin: 20
    topMargin: 12
    bottomMargin: 12
    spacing: 6
    reuseItems: true
    ScrollBar.vertical: ScrollBar { id: scrollBar }

    // Older rows before the top is reached, so scrolling never stops at the edge.
    onContentYChanged: {
        if (moving || scrollBar.pressed) followsNewest = atNewest()
        if (count > 0 && indexAt(width / 2, contentY + 1) >= count - 10) model.loadOlder()
    }
    onMovementEnded: followsNewest = atNewest()

    // While the user keeps the newest row in view the list stays at the
    // bottom, also when a row grows after it was laid out (a picture's size
    // arriving) or the list's height changes (the emoji panel closing): the
    // view would keep its place and let the newest row slip past the bottom.
    property bool followsNewest: true
    function newestY() { return originY + contentHeight + bottomMargin - height }
    function atNewest() { return contentY >= newestY() - 1 }
    function followNewest() {
        if (followsNewest && !moving && count > 0 && Math.abs(contentY - newestY()) >= 1) contentY = newestY()
    }
    onContentHeightChanged: followNewest()
    onOriginYChanged: followNewest()
    onHeightChanged: followNewest()

    // A jump scrolls to the row in 250 ms; a reveal brings it into view at once.
    function scrollToRow(row, reveal) {
        jumpScroll.stop()
        // Rows made on the way change the extent: no following meanwhile.
        followsNewest = false
        if (reveal) {
            positionViewAtIndex(row, ListView.Contain)
            followsNewest = atNewest()
            return
        }
        const from = contentY
        positionViewAtIndex(row, ListView.Center)
        const to = contentY
        if (Math.abs(to - from) < 1) {
            followsNewest = atNewest()
            return
        }
        contentY = from
        jumpScroll.row = row
        jumpScroll.from = from
        jumpScroll.to = to
        jumpScroll.start()
    }
    NumberAnimation {
        id: jumpScroll
        property int row: -1
        target: list
        property: "contentY"
        duration: 250
        easing.type: Easing.InOutQuad
        // Rows made on the way may move the target: settle on it.
        onFinished: {
            list.positionViewAtIndex(row, ListView.Center)
            list.followsNewest = list.atNewest()
        }
    }

    delegate: Item {
        id: row
        required property int index
        required property string messageId
        required property string kind
        required property var outbox
        required property bool divider
        required property bool highlighted
        required property MessageBubbleModel bubble
        objectName: kind === "message" ? "message-" + messageId : messageId + "-row"
        width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
        height: shown === "message" ? column.implicitHeight : uploads.implicitHeight
        // Rows stack in the order they were made; a hovered row's bar reaches
        // over the row above, so the row stands above its neighbours.
        z: shown === "message" && shownBubble !== null && shownBubble.hovered ? 1 : 0

        readonly property alias shown: settled.shown
        readonly property alias shownBubble: settled.shownBubble
        readonly property alias shownOutbox: settled.shownOutbox
        SettledRow { id: settled; kind: row.kind; bubble: row.bubble; outbox: row.outbox; outboxField: "cells" }

        Loader {
            id: uploads
            active: row.shown === "outbox"
            width: parent.width
            sourceComponent: OutboxRow {
                layout: row.shownOutbox
                rowKey: row.messageId
                colors: list.model.bubbleColors(AppTheme.dark)
                onCancel: (id) => list.model.cancelUpload(id)
                onRetry: list.model.chooseOutboxMenu(row.index, 0)
                onRemove: list.model.chooseOutboxMenu(row.index, 1)
                onMenuAsked: (x, y) => {
                    const menu = WindowUi.openMenu(x, y, list.model.outboxMenu(row.index))
                    if (menu) menu.chosen.connect(entry => list.model.chooseOutboxMenu(row.index, entry))
                }
            }
        }

        MessageHighlight {
            anchors.fill: parent
            anchors.margins: -3
            radius: 6
            highlighted: row.highlighted
        }
        Column {
            id: column
            visible: row.shown === "message"
            width: parent.width
            spacing: 6
            UnreadDivider {
                shown: row.divider
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Loader {
                active: row.shown === "message"
                width: parent.width
                sourceComponent: MessageBubble { model: row.shownBubble }
            }
        }
    }
}
