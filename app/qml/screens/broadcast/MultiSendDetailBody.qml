import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// What the delivery details of one multi-send record show under their
// header, on the desktop's panel and the phone's page alike: the content and
// progress, retrying the failed recipients, and one row per recipient.
Item {
    id: body
    required property MultiSendDetailListModel detail
    property real avatarRadius: 18
    // The phone draws each status with its icon.
    property bool statusIcons: false

    function toneColor(tone) {
        return tone === "primary" ? AppTheme.primary : tone === "error" ? AppTheme.error : AppTheme.outline
    }

    Column {
        id: top
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
        spacing: 8
        Text {
            objectName: "multi-send-summary"
            width: parent.width
            // Set, so that right to left it keeps to the start edge whatever the text.
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            text: body.detail.summary
            font.pixelSize: 14.5 * AppTheme.textScale
            color: AppTheme.onSurface
        }
        Text {
            objectName: "multi-send-progress"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: body.detail.progressLine
            font.pixelSize: 12.5 * AppTheme.textScale
            color: AppTheme.outline
        }
        Button {
            objectName: "multi-send-retry-all"
            // A column leaves its items at the left: anchored, it keeps to the start edge.
            anchors.left: parent.left
            visible: body.detail.retryAllText !== ""
            text: "⟳ " + body.detail.retryAllText
            font.pixelSize: 13 * AppTheme.textScale
            onClicked: body.detail.retryAll()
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
                color: parent.hovered || parent.down ? AppTheme.desktopHover : "transparent"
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
        model: body.detail
        ScrollBar.vertical: ScrollBar {}
        delegate: ListRow {
            required property string sid
            required property string name
            required property var avatar
            required property string status
            required property string statusTone
            required property bool canRetry
            required property string statusIcon
            objectName: "delivery-" + sid
            width: ListView.view.width
            title: name
            subtitle: status
            subtitleColor: body.toneColor(statusTone)
            subtitleIcon: body.statusIcons ? statusIcon : ""
            hasTrailing: canRetry
            leading: ChatAvatar {
                avatarRadius: body.avatarRadius
                seed: avatar.seed
                label: avatar.label
                picked: avatar.picked
                picture: avatar.picture
            }
            trailing: TextButton {
                objectName: "delivery-retry-" + sid
                visible: canRetry
                text: L10n.t("重试")
                onClicked: body.detail.retry(sid)
            }
        }
    }
}
