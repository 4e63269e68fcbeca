import QtQuick
import QtQuick.Controls
import Sorvani.App

// A message (or album) in a box: the sender's avatar and name, the reply
// quote, the content, the time line, reactions, the footer and, while
// hovered, the bar beside it.
Item {
    id: regular
    required property MessageBubbleModel model
    required property var colors
    // The window's width sets the widest bubble.
    required property int windowWidth
    readonly property bool out: regular.model.out
    readonly property bool avatarShown: regular.model.sender !== ""
    readonly property bool bare: regular.model.bare
    readonly property int padX: regular.model.voicePill ? 12 : 10
    readonly property int padY: regular.model.voicePill ? 7 : 6
    readonly property real available: Math.min(regular.model.maxWidth(regular.windowWidth),
                                               column.width - (avatarShown ? 38 : 0))
    readonly property real innerWidth: available - 2 * padX
    implicitHeight: column.implicitHeight + 6

    // Hovered while the pointer is on the bubble or on its bar, which
    // keeps the rows under it from taking the hover.
    HoverHandler { id: pointerOver }
    readonly property bool pointerIn: pointerOver.hovered || (hoverBar.item !== null && hoverBar.item.pointerIn)
    onPointerInChanged: pointerIn ? regular.model.enter() : regular.model.leave()

    Column {
        id: column
        y: 3
        // Mirrored, a sent message keeps to the left.
        x: regular.out !== LayoutMirroring.enabled ? 64 : 0
        width: regular.width - 64
        spacing: 2

        Text {
            visible: regular.model.header !== ""
            x: LayoutMirroring.enabled ? 4 : (regular.avatarShown ? 40 : 4)
            width: column.width - (regular.avatarShown ? 40 : 4) - 4
            horizontalAlignment: regular.out ? Text.AlignRight : Text.AlignLeft
            textFormat: Text.PlainText
            text: regular.model.header
            font.pixelSize: 11.5 * AppTheme.textScale
            color: regular.colors.secondaryText
        }

        Row {
            id: row
            spacing: 8
            // Not an anchor: a reused row that let go of it would keep the old x.
            x: regular.out !== LayoutMirroring.enabled ? column.width - width : 0

            Rectangle {
                id: avatar
                objectName: "sender-avatar"
                visible: regular.avatarShown
                width: 30
                height: 30
                radius: 15
                color: regular.model.nameColor
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: regular.model.avatarLetter
                    color: "white"
                    font.pixelSize: 14 * AppTheme.textScale
                    font.bold: true
                }
                Accessible.role: Accessible.Button
                Accessible.name: regular.model.sender
                Accessible.onPressAction: regular.model.tapAvatar()
                TapHandler {
                    onTapped: regular.model.tapAvatar()
                    onDoubleTapped: regular.model.doubleTapAvatar()
                }
            }

            Item {
                id: boxFrame
                width: box.width
                height: box.height

                Rectangle {
                    visible: !regular.bare
                    y: 1
                    width: box.width
                    height: box.height
                    radius: box.radius
                    color: "#14000000"
                }
                Rectangle {
                    id: box
                    objectName: "bubble-box"
                    width: regular.bare ? inner.implicitWidth : Math.min(regular.available, inner.implicitWidth + 2 * regular.padX)
                    height: regular.bare ? inner.implicitHeight : inner.implicitHeight + 2 * regular.padY
                    radius: regular.model.voicePill ? 19 : 8
                    clip: true
                    color: regular.bare ? "transparent" : regular.out ? regular.colors.outgoing : regular.colors.incoming

                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        cursorShape: regular.model.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: (mouse) => {
                            if (mouse.button === Qt.RightButton) {
                                const at = mapToItem(null, mouse.x, mouse.y)
                                regular.model.menuAt(at.x, at.y)
                            } else {
                                regular.model.tap()
                            }
                        }
                    }

                    Column {
                        id: inner
                        objectName: "bubble-lines"
                        x: regular.bare ? 0 : regular.padX
                        y: regular.bare ? 0 : regular.padY
                        spacing: 0
                        // A line narrower than the box keeps to its start edge; a Column places no x.
                        function startX(line) { return LayoutMirroring.enabled ? inner.width - line.width : 0 }

                        Text {
                            id: senderName
                            objectName: "sender-name"
                            visible: regular.avatarShown
                            x: inner.startX(senderName)
                            width: Math.min(implicitWidth, regular.innerWidth)
                            bottomPadding: 2
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            text: regular.model.sender
                            font.pixelSize: 12.5 * AppTheme.textScale
                            font.weight: Font.DemiBold
                            color: regular.model.nameColor
                        }

                        Loader {
                            id: quoteRow
                            objectName: "bubble-quote"
                            active: regular.model.hasQuote
                            visible: active
                            x: inner.startX(quoteRow)
                            sourceComponent: ReplyQuote {
                                width: Math.min(implicitWidth, regular.innerWidth)
                                quote: regular.model.quote
                                color: regular.colors.text
                                onTapped: regular.model.tapQuote()
                            }
                        }

                        Item {
                            id: body
                            objectName: "bubble-body"
                            x: inner.startX(body)
                            readonly property real timeWidth: timeLine.implicitWidth
                            // The time ends at the box's right edge, also when the name,
                            // quote or reactions make the box wider than the content.
                            readonly property real rowsWidth: Math.max(senderName.visible ? senderName.width : 0,
                                                                       quoteRow.visible ? quoteRow.width : 0,
                                                                       chips.visible ? chips.width : 0)
                            readonly property bool sameLine: regular.bare
                                || content.width + 10 + timeWidth <= regular.innerWidth
                            width: regular.bare ? content.width
                                 : Math.max(rowsWidth, sameLine ? content.width + 10 + timeWidth
                                                                : Math.max(content.width, timeWidth))
                            height: regular.bare ? content.height
                                  : sameLine ? Math.max(content.height, timeLine.height + 4)
                                  : content.height + 4 + timeLine.height

                            Loader {
                                id: content
                                objectName: "bubble-content"
                                x: LayoutMirroring.enabled ? body.width - width : 0
                                sourceComponent: {
                                    switch (regular.model.body) {
                                    case "album": return albumContent
                                    case "locked": case "burnClosed": case "sealed": return markedContent
                                    case "voice": return voiceContent
                                    case "sticker": return stickerContent
                                    case "picture": return pictureContent
                                    case "file": return fileContent
                                    case "note": return noteContent
                                    case "card": return cardContent
                                    case "location": return locationContent
                                    case "link": return linkContent
                                    default: return textContent
                                    }
                                }
                            }

                            Rectangle {
                                id: timePill
                                visible: regular.bare
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                anchors.margins: 6
                                width: timeLine.implicitWidth + 12
                                height: timeLine.implicitHeight + 4
                                radius: 8
                                color: Qt.rgba(0, 0, 0, 0.45)
                            }
                            BubbleTimeLine {
                                id: timeLine
                                objectName: "bubble-time"
                                timeLine: regular.model.timeLine
                                color: regular.bare ? "white" : regular.colors.secondaryText
                                // The time stands at the end edge, after the content.
                                x: regular.bare ? timePill.x + 6 : LayoutMirroring.enabled ? 0 : body.width - width
                                y: regular.bare ? timePill.y + 2 : body.height - height
                            }
                        }

                        ReactionChips {
                            id: chips
                            objectName: "reaction-chips"
                            visible: regular.model.reactions.length > 0
                            x: inner.startX(chips)
                            width: Math.min(naturalWidth, regular.innerWidth)
                            topPadding: 4
                            reactions: regular.model.reactions
                            color: regular.colors.text
                            onTapped: (reaction) => regular.model.tapReaction(reaction)
                        }
                    }
                }
            }
        }

        Text {
            objectName: "bubble-footer"
            visible: regular.model.footer !== ""
            x: LayoutMirroring.enabled ? 4 : (regular.avatarShown ? 40 : 4)
            width: column.width - (regular.avatarShown ? 40 : 4) - 4
            horizontalAlignment: regular.out ? Text.AlignRight : Text.AlignLeft
            textFormat: Text.PlainText
            text: regular.model.footer
            font.pixelSize: 11 * AppTheme.textScale
            color: regular.model.footerAlert ? AppTheme.error : regular.colors.secondaryText
            TapHandler { onTapped: regular.model.tapFooter() }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }

    // Built only while hovered: a long list lays out no bars it does not show.
    Loader {
        id: hoverBar
        active: regular.model.hovered && regular.model.hoverBar.shown
        // The bar stands beside the top of the box, on the free side.
        readonly property point boxAt: (regular.model.hovered, box.width, box.height, column.width,
                                        box.mapToItem(regular, 0, 0))
        x: regular.out !== LayoutMirroring.enabled ? boxAt.x - 8 - width : boxAt.x + box.width + 8
        y: boxAt.y + 34 - height
        sourceComponent: HoverBar { model: regular.model }
    }

    // The kinds of content; those that wrap or elide get the width they may take.
    Component { id: textContent; TextBody { model: regular.model; colors: regular.colors; maxWidth: regular.innerWidth } }
    Component { id: linkContent; LinkBody { model: regular.model; colors: regular.colors; maxWidth: regular.innerWidth } }
    Component { id: markedContent; MarkedBody { model: regular.model; colors: regular.colors; maxWidth: regular.innerWidth } }
    Component { id: pictureContent; PictureBody { model: regular.model; colors: regular.colors } }
    Component { id: stickerContent; StickerBody { model: regular.model; colors: regular.colors } }
    Component { id: fileContent; FileBody { model: regular.model; colors: regular.colors; maxWidth: regular.innerWidth } }
    Component { id: noteContent; NoteBody { model: regular.model; colors: regular.colors; maxWidth: regular.innerWidth } }
    Component { id: voiceContent; VoiceBody { model: regular.model; colors: regular.colors; maxWidth: regular.innerWidth } }
    Component { id: cardContent; CardBody { model: regular.model; colors: regular.colors } }
    Component { id: locationContent; LocationBody { model: regular.model; colors: regular.colors; maxWidth: regular.innerWidth } }
    Component { id: albumContent; AlbumBody { model: regular.model; colors: regular.colors } }
}
