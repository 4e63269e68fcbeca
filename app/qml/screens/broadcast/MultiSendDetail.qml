import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The delivery details of one multi-send record: its content and progress,
// retrying the failed recipients, and one row per recipient.
Rectangle {
    id: page
    objectName: "multi-send-detail"
    required property MultiSendDetailListModel detail
    color: AppTheme.desktopPanel

    function toneColor(tone) {
        return tone === "primary" ? AppTheme.primary : tone === "error" ? AppTheme.error : AppTheme.outline
    }

    PanelHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: L10n.t("发送详情")
        canClose: true
        onClose: page.detail.close()
        actions: ChatIconButton {
            objectName: "multi-send-delete"
            text: "🗑"
            font.pixelSize: 20
            enabled: page.detail.canDelete
            tip: L10n.t("删除")
            onClicked: page.detail.deleteRecord()
        }
    }
    Column {
        id: top
        anchors { left: parent.left; right: parent.right; top: header.bottom; margins: 20 }
        spacing: 8
        Text {
            objectName: "multi-send-summary"
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            text: page.detail.summary
            font.pixelSize: 14.5 * AppTheme.textScale
            color: AppTheme.onSurface
        }
        Text {
            objectName: "multi-send-progress"
            width: parent.width
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: page.detail.progressLine
            font.pixelSize: 12.5 * AppTheme.textScale
            color: AppTheme.outline
        }
        Button {
            objectName: "multi-send-retry-all"
            visible: page.detail.retryAllText !== ""
            text: "⟳ " + page.detail.retryAllText
            font.pixelSize: 13 * AppTheme.textScale
            onClicked: page.detail.retryAll()
            contentItem: Text {
                textFormat: Text.PlainText
                text: parent.text
                font: parent.font
                color: AppTheme.primary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitHeight: 34
                radius: 8
                color: parent.hovered ? AppTheme.desktopHover : "transparent"
                border.color: AppTheme.outlineVariant
            }
        }
    }
    Rectangle {
        id: divider
        anchors { left: parent.left; right: parent.right; top: top.bottom; topMargin: 12 }
        height: 1
        color: AppTheme.desktopBorder
    }
    ListView {
        anchors { left: parent.left; right: parent.right; top: divider.bottom; bottom: parent.bottom }
        clip: true
        model: page.detail
        ScrollBar.vertical: ScrollBar {}
        delegate: ListRow {
            required property string sid
            required property string name
            required property var avatar
            required property string status
            required property string statusTone
            required property bool canRetry
            objectName: "delivery-" + sid
            width: ListView.view.width
            title: name
            subtitle: status
            subtitleColor: page.toneColor(statusTone)
            hasTrailing: canRetry
            leading: ChatAvatar {
                avatarRadius: 18
                seed: avatar.seed
                label: avatar.label
                picked: avatar.picked
                picture: avatar.picture
            }
            trailing: TextButton {
                objectName: "delivery-retry-" + sid
                visible: canRetry
                text: L10n.t("重试")
                onClicked: page.detail.retry(sid)
            }
        }
    }
}
