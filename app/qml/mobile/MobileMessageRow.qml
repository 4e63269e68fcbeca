import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// One row of the mobile conversation: a pending upload, or a message with
// the friend's avatar for incoming ones (in a group the sender's, with the
// sender's name over the content), the bubble (its body one of the bubble
// bodies), the time column beside it and the reactions under it. A long
// press (or a right click) opens the message menu.
Item {
    id: row
    required property int index
    required property string messageId
    required property string kind
    required property var phoneOutbox
    required property bool divider
    required property bool highlighted
    required property MessageBubbleModel bubble
    required property ListView listView
    property var friendAvatar: ({})
    property string friendName: ""
    property bool canNudge: false
    // The rows of a group: each incoming bubble carries its sender.
    property bool groupRows: false
    signal friendTapped()
    signal nudged()
    objectName: kind === "message" ? "message-" + messageId : messageId + "-row"
    width: listView.width - listView.leftMargin - listView.rightMargin
    height: shown === "message" ? column.implicitHeight : uploads.implicitHeight

    // What the row shows: the inputs once they agree, as the desktop's rows.
    readonly property alias shown: settled.shown
    readonly property alias shownBubble: settled.shownBubble
    readonly property alias shownOutbox: settled.shownOutbox
    SettledRow { id: settled; kind: row.kind; bubble: row.bubble; outbox: row.phoneOutbox; outboxField: "tiles" }

    // The bubble colours of the mobile chats.
    readonly property color outgoingColor: AppTheme.dark ? "#1F3A66" : "#CCE0FF"
    readonly property var colors: shownBubble ? Object.assign({}, shownBubble.colors(AppTheme.dark), {
        outgoing: row.outgoingColor,
        incoming: AppTheme.dark ? "#2B2D31" : "#FFFFFF",
        text: AppTheme.dark ? "#E8EAED" : "#1F2329"
    }) : ({})

    Loader {
        id: uploads
        active: row.shown === "outbox"
        width: parent.width
        sourceComponent: MobileOutboxRow {
            layout: row.shownOutbox
            rowKey: row.messageId
            frameColor: row.outgoingColor
            onTileTapped: (tile, x, y) => row.listView.model.tapOutboxTile(row.index, tile, x, y)
        }
    }

    MessageHighlight {
        anchors.fill: parent
        radius: 6
        highlighted: row.highlighted
    }
    Column {
        id: column
        visible: row.shown === "message"
        width: parent.width
        UnreadDivider {
            shown: row.divider
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Loader {
            width: parent.width
            active: row.shown === "message"
            sourceComponent: {
                if (!row.shownBubble) return null
                switch (row.shownBubble.form) {
                case MessageBubbleModel.CallNote: return callNoteForm
                case MessageBubbleModel.NudgeNote: return nudgeForm
                case MessageBubbleModel.Regular: return messageForm
                default: return noteForm
                }
            }
        }
    }

    Component { id: callNoteForm; CallNote { model: row.shownBubble; colors: row.colors } }
    Component { id: nudgeForm; NudgeNoteLine { model: row.shownBubble; colors: row.colors } }
    // Recalled, burned and system messages: one centred line.
    Component {
        id: noteForm
        Text {
            objectName: "mobile-note-line"
            topPadding: 6
            bottomPadding: 6
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: row.shownBubble.noticeText
            font.pixelSize: 12 * AppTheme.textScale
            color: AppTheme.outline
        }
    }

    Component {
        id: messageForm
        Item {
            id: message
            objectName: "bubble-" + row.messageId
            Accessible.role: Accessible.ListItem
            Accessible.name: row.shownBubble.accessibleName
            readonly property bool out: row.shownBubble.out
            // A group's bubbles name their senders; a 1:1 row has the friend's avatar.
            readonly property bool fromMember: row.groupRows
            // Framed: a picture, video or album in a thin frame of the bubble colour.
            readonly property bool framed: row.shownBubble.framed || (row.shownBubble.body === "album" && !row.shownBubble.hasQuote)
            readonly property bool bare: row.shownBubble.bare && !framed
            // Without a caption a framed picture carries its time; an album has it under the grid.
            readonly property bool timeInFrame: framed && (row.shownBubble.body === "album" || row.shownBubble.media.caption === "")
            readonly property real maxBubble: Math.floor(row.width * 0.68)
            readonly property real padX: framed ? 3 : row.shownBubble.voicePill ? 12 : 14
            readonly property real padY: framed ? 3 : 7
            readonly property real innerWidth: maxBubble - 2 * padX
            // The side the bubble keeps to, which its header and footer follow.
            function sideX(width) { return message.out !== LayoutMirroring.enabled ? row.width - width : 0 }
            implicitHeight: (footerLine.visible ? footerLine.y + footerLine.height : line.y + line.height) + 5

            // A broadcast's line over an answer of mine: whom it went to.
            Text {
                id: headerLine
                objectName: "bubble-header"
                visible: row.shownBubble.header !== ""
                y: 5
                x: message.sideX(width)
                width: Math.min(implicitWidth, row.width)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                text: row.shownBubble.header
                font.pixelSize: 11 * AppTheme.textScale
                color: AppTheme.outline
            }
            Row {
                id: line
                y: headerLine.visible ? headerLine.y + headerLine.height + 2 : 5
                x: message.out !== LayoutMirroring.enabled ? row.width - width : 0
                spacing: 6
                layoutDirection: message.out ? Qt.RightToLeft : Qt.LeftToRight

                NudgeAvatar {
                    visible: !message.out && (!message.fromMember || row.shownBubble.sender !== "")
                    canNudge: row.canNudge
                    name: message.fromMember ? row.shownBubble.sender : row.friendName
                    onTapped: message.fromMember ? row.shownBubble.tapAvatar() : row.friendTapped()
                    onNudged: message.fromMember ? row.shownBubble.doubleTapAvatar() : row.nudged()
                    ChatAvatar {
                        objectName: "row-avatar"
                        visible: !message.fromMember
                        avatarRadius: 16
                        seed: row.friendAvatar.seed || ""
                        label: row.friendAvatar.label || ""
                        picked: row.friendAvatar.picked || ""
                        picture: row.friendAvatar.picture || ""
                    }
                    Rectangle {
                        objectName: "sender-avatar"
                        visible: message.fromMember
                        width: 32
                        height: 32
                        radius: 16
                        color: row.shownBubble.nameColor
                        Text {
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: row.shownBubble.avatarLetter
                            color: "white"
                            font.pixelSize: 14 * AppTheme.textScale
                            font.bold: true
                        }
                    }
                }

                Rectangle {
                    id: box
                    width: message.bare ? inner.implicitWidth
                                        : Math.min(message.maxBubble, Math.max(row.shownBubble.hasQuote ? 100 : 0, inner.implicitWidth + 2 * message.padX))
                    height: message.bare ? inner.implicitHeight : Math.max(32, inner.implicitHeight + 2 * message.padY)
                    objectName: message.framed ? "bubble-frame" : "bubble-box"
                    radius: row.shownBubble.voicePill ? 19 : 12
                    color: message.bare ? "transparent" : message.out ? row.colors.outgoing : row.colors.incoming
                    Column {
                        id: inner
                        objectName: "bubble-lines"
                        x: message.bare ? 0 : message.padX
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        // A Column places no x: the anchors hold the narrower
                        // lines to the start edge, the right one when mirrored.
                        Text {
                            objectName: "sender-name"
                            anchors.left: parent.left
                            visible: message.fromMember && row.shownBubble.sender !== "" && !message.bare
                            width: Math.min(implicitWidth, message.innerWidth)
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            text: row.shownBubble.sender
                            font.pixelSize: 12.5 * AppTheme.textScale
                            font.weight: Font.DemiBold
                            color: row.shownBubble.nameColor
                        }
                        Loader {
                            objectName: "bubble-quote"
                            anchors.left: parent.left
                            active: row.shownBubble.hasQuote
                            visible: active
                            sourceComponent: ReplyQuote {
                                width: Math.min(implicitWidth, message.innerWidth)
                                quote: row.shownBubble.quote
                                color: row.colors.text
                                onTapped: row.shownBubble.tapQuote()
                            }
                        }
                        Loader {
                            id: content
                            objectName: "bubble-content"
                            anchors.left: parent.left
                            sourceComponent: {
                                switch (row.shownBubble.body) {
                                case "album": return albumContent
                                case "locked": case "burnClosed": case "sealed": return markedContent
                                case "voice": return voiceContent
                                case "sticker": return stickerContent
                                case "picture": return pictureContent
                                case "file": return fileContent
                                case "card": return cardContent
                                case "location": return locationContent
                                case "link": return linkContent
                                case "note": return noteContent
                                default: return textContent
                                }
                            }
                        }
                        BubbleTimeLine {
                            objectName: "album-time"
                            visible: message.timeInFrame && row.shownBubble.body === "album"
                            anchors.right: parent.right
                            anchors.rightMargin: 6
                            timeLine: row.shownBubble.timeLine
                            color: AppTheme.outline
                        }
                        ReactionChips {
                            objectName: "reaction-chips"
                            anchors.left: parent.left
                            visible: row.shownBubble.reactions.length > 0
                            width: Math.min(naturalWidth, message.innerWidth)
                            leftPadding: message.framed ? 6 : 0
                            rightPadding: message.framed ? 6 : 0
                            bottomPadding: message.framed ? 3 : 0
                            topPadding: 4
                            reactions: row.shownBubble.reactions
                            color: row.colors.text
                            onTapped: (reaction) => row.shownBubble.tapReaction(reaction)
                        }
                    }
                    // The menu beside the bubble, wherever it lies in the window.
                    function hold() {
                        const at = box.mapToItem(null, 0, 0)
                        row.shownBubble.menuBeside(at.x, at.y, box.width, box.height)
                    }
                    // A tap runs the bubble's own action; a hold of half a
                    // second or a right click opens the menu. Under the
                    // content, whose own controls keep their presses.
                    HoldArea {
                        objectName: "bubble-hold"
                        anchors.fill: parent
                        z: -1
                        onTapped: row.shownBubble.tap()
                        onHeld: box.hold()
                    }
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: box.hold()
                    }
                }

                // 8 from the bubble on its outer side: 2 more than the row's spacing.
                Item {
                    visible: row.shownBubble.forwardButton
                    width: forward.width + 2
                    height: forward.height
                    anchors.verticalCenter: box.verticalCenter
                    ForwardSideButton {
                        id: forward
                        // Not anchors: a reused row that turns from one side to the other
                        // would hold both for a moment and stretch the button.
                        x: message.out !== LayoutMirroring.enabled ? 0 : parent.width - width
                        onTapped: row.shownBubble.barAction("forward")
                    }
                }

                BubbleTimeLine {
                    objectName: "bubble-time"
                    visible: !message.timeInFrame
                    anchors.bottom: box.bottom
                    timeLine: row.shownBubble.timeLine
                    color: AppTheme.outline
                }
            }
            // A broadcast record's progress under its bubble; a tap shows its details.
            Text {
                id: footerLine
                objectName: "bubble-footer"
                visible: row.shownBubble.footer !== ""
                y: line.y + line.height + 2
                x: message.sideX(width)
                width: Math.min(implicitWidth, row.width)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                text: row.shownBubble.footer
                font.pixelSize: 11 * AppTheme.textScale
                color: row.shownBubble.footerAlert ? AppTheme.error : AppTheme.outline
                TapHandler { onTapped: row.shownBubble.tapFooter() }
            }

            Component { id: textContent; TextBody { model: row.shownBubble; colors: row.colors; maxWidth: message.innerWidth; selectable: false } }
            Component { id: linkContent; LinkBody { model: row.shownBubble; colors: row.colors; maxWidth: message.innerWidth } }
            Component { id: markedContent; MarkedBody { model: row.shownBubble; colors: row.colors; maxWidth: message.innerWidth } }
            Component {
                id: pictureContent
                PictureBody {
                    model: row.shownBubble
                    colors: row.colors
                    timeOnMedia: message.timeInFrame ? row.shownBubble.timeLine.time : ""
                }
            }
            Component { id: stickerContent; StickerBody { model: row.shownBubble; colors: row.colors } }
            Component { id: fileContent; FileBody { model: row.shownBubble; colors: row.colors; maxWidth: message.innerWidth } }
            Component { id: voiceContent; VoiceBody { model: row.shownBubble; colors: row.colors; maxWidth: message.innerWidth } }
            Component { id: noteContent; NoteBody { model: row.shownBubble; colors: row.colors; maxWidth: message.innerWidth } }
            Component { id: cardContent; CardBody { model: row.shownBubble; colors: row.colors } }
            Component { id: locationContent; LocationBody { model: row.shownBubble; colors: row.colors; maxWidth: message.innerWidth } }
            Component { id: albumContent; AlbumBody { model: row.shownBubble; colors: row.colors } }
        }
    }
}
