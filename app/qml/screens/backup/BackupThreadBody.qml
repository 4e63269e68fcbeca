import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// Under a backed-up chat's header, on the desktop and the phone alike: the
// read-only note, the search and the bubbles it keeps, newest at the bottom;
// a right click or a long press on a text offers "复制".
Item {
    id: body
    required property BackupThreadModel model

    Column {
        id: band
        width: parent.width
        topPadding: 8
        spacing: 8
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 20
            width: parent.width - 40
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: L10n.t("备份记录，只能查看，不能回复")
            font.pixelSize: 12.5 * AppTheme.textScale
            color: AppTheme.outline
        }
        SearchBox {
            objectName: "backup-search"
            width: Math.min(480, parent.width)
            hint: L10n.t("搜索")
            onTextChanged: body.model.search = text
        }
    }
    Rectangle {
        objectName: "backup-thread-body"
        anchors { top: band.bottom; bottom: parent.bottom; left: parent.left; right: parent.right }
        color: AppTheme.dark ? "#0B0C0E" : "#F2F2F5"

        BusyIndicator {
            objectName: "backup-thread-loading"
            anchors.centerIn: parent
            visible: body.model.phase === "loading"
            running: visible
        }
        EmptyState {
            objectName: "backup-thread-empty"
            wrapWidth: parent.width - 104
            anchors.centerIn: parent
            visible: body.model.phase === "failed" || body.model.nothingFound
            text: body.model.phase === "failed" ? body.model.failureText : L10n.t("没有找到")
        }
        ListView {
            id: list
            objectName: "backup-messages"
            visible: body.model.phase === "loaded" && !body.model.nothingFound
            anchors { top: parent.top; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
            width: Math.min(920, parent.width)
            verticalLayoutDirection: ListView.BottomToTop
            clip: true
            leftMargin: 20
            rightMargin: 20
            topMargin: 12
            bottomMargin: 12
            spacing: 6
            ScrollBar.vertical: ScrollBar {}
            model: body.model.messages
            delegate: Item {
                id: row
                required property string messageId
                required property MessageBubbleModel bubble
                objectName: "message-" + messageId
                width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                height: shown.implicitHeight
                // A finger's hold opens the menu a right click opens, where it
                // was pressed; around the bubble, which keeps its own presses.
                HoldArea {
                    id: press
                    objectName: "backup-message-press"
                    width: row.width
                    height: row.height
                    onHeld: {
                        const at = press.mapToItem(null, press.pressPosition.x, press.pressPosition.y)
                        row.bubble.menuAt(at.x, at.y)
                    }
                    MessageBubble {
                        id: shown
                        model: row.bubble
                        // Bubbles measure their width against the column, not the window.
                        windowWidth: list.width
                    }
                }
            }
        }
    }
}
