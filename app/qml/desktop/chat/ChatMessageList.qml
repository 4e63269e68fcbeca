import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A conversation's messages, newest at the bottom: a reversed, virtual list
// that asks its model for older rows as it nears the top. Rows are plain
// text; peer text is never read as markup.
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
        required property bool out
        required property bool system
        required property string text
        required property string time
        required property bool recalled
        required property var reactions
        required property bool divider
        required property bool highlighted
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
            Text {
                visible: row.system
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: row.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12 * AppTheme.textScale
                color: AppTheme.outline
            }
            Rectangle {
                visible: !row.system
                anchors.right: row.out ? parent.right : undefined
                width: Math.min(bubbleText.implicitWidth, parent.width * 0.7) + 24
                height: bubbleText.implicitHeight + (chips.visible ? chips.height + 6 : 0) + 18
                radius: 8
                color: row.out ? (AppTheme.dark ? "#1F6F4A" : "#95EC69") : AppTheme.desktopPanel
                Text {
                    id: bubbleText
                    x: 12
                    y: 9
                    width: Math.min(implicitWidth, row.width * 0.7)
                    text: row.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14.5 * AppTheme.textScale
                    color: AppTheme.onSurface
                }
                Row {
                    id: chips
                    visible: row.reactions.length > 0
                    x: 12
                    anchors.top: bubbleText.bottom
                    anchors.topMargin: 6
                    spacing: 4
                    Repeater {
                        model: row.reactions
                        delegate: Text {
                            required property var modelData
                            text: modelData.value + " " + modelData.count
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                }
            }
            Text {
                visible: !row.system
                anchors.right: row.out ? parent.right : undefined
                text: row.time
                font.pixelSize: 11
                color: AppTheme.outline
            }
        }
    }
}
