import QtQuick
import QtQuick.Layouts
import Sorvani.App

// One moment in full, as the mobile lists show it: the author's face and
// name (opening a friend's page), the text with its links, the media, the
// time with the audience and "删除" on one's own moments, the undelivered
// line that retries, the like and comment button, and the likes and
// comments under it. A read-only tile (a friend's profile feed) has neither
// of the last two.
Item {
    id: tile
    required property MomentTilesModel tiles
    required property int index
    required property string key
    required property var avatar
    required property string name
    required property bool authorOpens
    required property string text
    required property var media
    required property int columns
    required property real singleWidth
    required property real singleHeight
    required property string time
    required property bool own
    required property string audience
    required property string unsent
    required property bool actions
    required property string likeLabel
    required property string likers
    required property var comments
    // The like and comment button was tapped: the page shows its bar there.
    signal actionsAsked(Item button)
    objectName: "moment-tile-" + key
    implicitHeight: body.implicitHeight + 28

    ChatAvatar {
        id: face
        objectName: "moment-tile-avatar"
        x: 14
        y: 14
        avatarRadius: 21
        seed: tile.avatar.seed ?? ""
        label: tile.avatar.label ?? ""
        picked: tile.avatar.picked ?? ""
        picture: tile.avatar.picture
        TapHandler { enabled: tile.authorOpens; onTapped: tile.tiles.openAuthor(tile.key) }
    }
    ColumnLayout {
        id: body
        x: face.x + face.width + 10
        y: 14
        width: tile.width - x - 14
        spacing: 6
        Text {
            objectName: "moment-tile-name"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: tile.name
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 15 * AppTheme.textScale
            font.weight: Font.DemiBold
            color: AppTheme.dark ? "#9DB4E8" : "#576B95"
            TapHandler { enabled: tile.authorOpens; onTapped: tile.tiles.openAuthor(tile.key) }
        }
        Text {
            objectName: "moment-tile-text"
            Layout.fillWidth: true
            visible: tile.text !== ""
            // Escaped in C++: only its links are markup.
            textFormat: Text.StyledText
            text: tile.text
            wrapMode: Text.Wrap
            font.pixelSize: 15 * AppTheme.textScale
            color: AppTheme.onSurface
            linkColor: ChatKit.linkColor(AppTheme.dark)
            onLinkActivated: (link) => tile.tiles.openLink(tile.key, Number(link.slice(1)))
            HoverHandler { cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor }
        }
        MomentGrid {
            visible: tile.media.length > 0
            Layout.fillWidth: true
            tiles: tile.tiles
            key: tile.key
            media: tile.media
            columns: tile.columns
            singleWidth: tile.singleWidth
            singleHeight: tile.singleHeight
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Text {
                objectName: "moment-tile-time"
                textFormat: Text.PlainText
                text: tile.time
                font.pixelSize: 12 * AppTheme.textScale
                color: AppTheme.outline
            }
            Text {
                objectName: "moment-tile-audience"
                visible: tile.own
                textFormat: Text.PlainText
                text: tile.audience
                font.pixelSize: 12 * AppTheme.textScale
                color: AppTheme.outline
            }
            Text {
                objectName: "moment-tile-delete"
                visible: tile.own
                textFormat: Text.PlainText
                text: L10n.t("删除")
                font.pixelSize: 12 * AppTheme.textScale
                color: AppTheme.dark ? "#9DB4E8" : "#576B95"
                TapHandler { onTapped: tile.tiles.remove(tile.key) }
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: tile.tiles.remove(tile.key)
            }
            Item { Layout.fillWidth: true; implicitHeight: 1 }
            Rectangle {
                id: actionsButton
                objectName: "moment-actions"
                visible: tile.actions
                implicitWidth: 32
                implicitHeight: 20
                radius: 4
                color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "#F2F3F5"
                Row {
                    anchors.centerIn: parent
                    spacing: 4
                    Repeater {
                        model: 2
                        Rectangle { width: 4; height: 4; radius: 2; color: AppTheme.dark ? "#9DB4E8" : "#576B95" }
                    }
                }
                TapHandler { onTapped: tile.actionsAsked(actionsButton) }
                Accessible.role: Accessible.Button
                Accessible.name: L10n.t("赞和评论")
                Accessible.onPressAction: tile.actionsAsked(actionsButton)
            }
        }
        Text {
            objectName: "moment-tile-unsent"
            visible: tile.unsent !== ""
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: tile.unsent
            wrapMode: Text.Wrap
            font.pixelSize: 12 * AppTheme.textScale
            color: AppTheme.error
            TapHandler { onTapped: tile.tiles.retry(tile.key) }
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: tile.tiles.retry(tile.key)
        }
        MomentFeedback {
            Layout.fillWidth: true
            likers: tile.likers
            comments: tile.comments
            onCommentTapped: (cid) => tile.tiles.tapComment(tile.key, cid)
        }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: tile.ListView.view !== null && tile.index < tile.ListView.view.count - 1
        height: 1
        color: AppTheme.dark ? AppTheme.outlineVariant : "#EDEDED"
    }
}
