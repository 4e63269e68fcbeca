import QtQuick
import Sorvani.App

// The phone's album row: the album grid, its reactions and the last time in
// a frame of the bubble's colour, the sender's name above received ones and
// the forward button beside it; the sender's avatar in front.
Column {
    id: albumRow
    required property MessageBubbleModel model
    required property var colors
    property string senderName: ""
    property Component avatar: null
    property bool canForward: false
    signal forwardTapped()
    objectName: "album-row"
    topPadding: 5
    bottomPadding: 5
    readonly property bool out: albumRow.model.out

    SenderAvatarRow {
        avatar: albumRow.avatar
        outgoing: albumRow.out
        Column {
            spacing: 3
            Text {
                visible: !albumRow.out && albumRow.senderName !== ""
                leftPadding: 4
                textFormat: Text.PlainText
                text: albumRow.senderName
                font.pixelSize: 12
                color: AppTheme.outline
            }
            Row {
                spacing: 6
                layoutDirection: albumRow.out ? Qt.RightToLeft : Qt.LeftToRight
                Rectangle {
                    id: frame
                    objectName: "album-frame"
                    width: 224
                    height: inner.implicitHeight + 4
                    radius: 12
                    color: albumRow.out ? albumRow.colors.outgoing : albumRow.colors.incoming
                    Column {
                        id: inner
                        x: 2
                        y: 2
                        width: 220
                        AlbumBody { model: albumRow.model; colors: albumRow.colors }
                        ReactionChips {
                            visible: albumRow.model.reactions.length > 0
                            leftPadding: 6
                            topPadding: 4
                            rightPadding: 6
                            reactions: albumRow.model.reactions
                            color: albumRow.colors.text
                            onTapped: (reaction) => albumRow.model.tapReaction(reaction)
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignRight
                            leftPadding: 6
                            rightPadding: 6
                            topPadding: 3
                            bottomPadding: 1
                            textFormat: Text.PlainText
                            text: albumRow.model.albumTime
                            font.pixelSize: 11
                            color: AppTheme.outline
                        }
                    }
                }
                Rectangle {
                    objectName: "album-forward"
                    visible: albumRow.canForward
                    anchors.verticalCenter: frame.verticalCenter
                    width: 30
                    height: 30
                    radius: 15
                    color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "#E9EAEE"
                    Text { anchors.centerIn: parent; textFormat: Text.PlainText; text: "↪"; font.pixelSize: 15; color: AppTheme.onSurfaceVariant }
                    TapHandler { onTapped: albumRow.forwardTapped() }
                }
            }
        }
    }
}
