import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// One backed-up chat, read only: the search and the bubbles it keeps,
// newest at the bottom; right-click copies a text, the header deletes it.
Rectangle {
    id: page
    objectName: "backup-thread"
    required property BackupThreadModel model
    // Off on the phone, whose bar goes back.
    property bool canGoBack: true
    color: AppTheme.desktopPanel

    DesktopPanelHeader {
        id: header
        width: parent.width
        title: page.model.title
        canGoBack: page.canGoBack
        onBack: page.model.back()
        actions: Text {
            objectName: "backup-thread-delete"
            textFormat: Text.PlainText
            text: "🗑"
            font.pixelSize: 18
            color: AppTheme.onSurfaceVariant
            ToolTip.visible: deleteHover.hovered
            ToolTip.text: L10n.t("删除")
            HoverHandler { id: deleteHover }
            TapHandler { onTapped: page.model.deleteThread() }
            Accessible.role: Accessible.Button
            Accessible.name: L10n.t("删除")
            Accessible.onPressAction: page.model.deleteThread()
        }
    }
    Column {
        id: band
        anchors.top: header.bottom
        width: parent.width
        topPadding: 8
        spacing: 8
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 20
            textFormat: Text.PlainText
            text: L10n.t("备份记录，只能查看，不能回复")
            font.pixelSize: 12.5 * AppTheme.textScale
            color: AppTheme.outline
        }
        DesktopSearchField {
            objectName: "backup-search"
            width: Math.min(480, parent.width)
            hint: L10n.t("搜索")
            onTextChanged: page.model.search = text
        }
    }
    Rectangle {
        objectName: "backup-thread-body"
        anchors { top: band.bottom; bottom: parent.bottom; left: parent.left; right: parent.right }
        color: AppTheme.dark ? "#0B0C0E" : "#F2F2F5"

        BusyIndicator {
            objectName: "backup-thread-loading"
            anchors.centerIn: parent
            visible: page.model.phase === "loading"
            running: visible
        }
        DesktopEmpty {
            objectName: "backup-thread-empty"
            wrapWidth: parent.width - 104
            anchors.centerIn: parent
            visible: page.model.phase === "failed" || page.model.nothingFound
            text: page.model.phase === "failed" ? page.model.failureText : L10n.t("没有找到")
        }
        ListView {
            id: list
            objectName: "backup-messages"
            visible: page.model.phase === "loaded" && !page.model.nothingFound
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
            model: page.model.messages
            delegate: Item {
                id: row
                required property string messageId
                required property MessageBubbleModel bubble
                objectName: "message-" + messageId
                width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                height: shown.implicitHeight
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
