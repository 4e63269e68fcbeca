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
    cacheBuffer: 400
    ScrollBar.vertical: ScrollBar {}

    // Older rows before the top is reached, so scrolling never stops at the edge.
    onContentYChanged: {
        if (count > 0 && indexAt(width / 2, contentY + 1) >= count - 10) model.loadOlder()
    }

    delegate: Item {
        id: row
        required property int index
        required property string messageId
        required property string kind
        required property var outbox
        required property bool divider
        required property bool highlighted
        required property QtObject bubble
        objectName: kind === "message" ? "message-" + messageId : messageId + "-row"
        width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
        height: kind === "message" ? column.implicitHeight : uploads.implicitHeight

        Loader {
            id: uploads
            active: row.kind === "outbox"
            width: parent.width
            sourceComponent: DesktopOutboxRow {
                layout: row.outbox
                rowKey: row.messageId
                onCancel: (id) => list.model.cancelUpload(id)
                onRetry: list.model.chooseOutboxMenu(row.index, 0)
                onRemove: list.model.chooseOutboxMenu(row.index, 1)
                onMenuAsked: (x, y) => {
                    const menu = DesktopUi.openMenu(x, y, list.model.outboxMenu(row.index))
                    if (menu) menu.chosen.connect(entry => list.model.chooseOutboxMenu(row.index, entry))
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: 6
            color: row.highlighted ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12) : "transparent"
            Behavior on color { ColorAnimation { duration: 300 } }
        }
        Column {
            id: column
            visible: row.kind === "message"
            width: parent.width
            spacing: 6
            Rectangle {
                objectName: "unread-divider"
                visible: row.divider
                anchors.horizontalCenter: parent.horizontalCenter
                width: dividerText.implicitWidth + 24
                height: visible ? 24 : 0
                radius: 12
                color: AppTheme.surfaceContainerHighest
                Text { id: dividerText; anchors.centerIn: parent; text: L10n.t("以下为新消息"); font.pixelSize: 12; color: AppTheme.outline }
            }
            Loader {
                active: row.kind === "message"
                width: parent.width
                sourceComponent: MessageBubble { model: row.bubble }
            }
        }
    }
}
