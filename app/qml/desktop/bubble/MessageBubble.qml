import QtQuick
import QtQuick.Controls
import Sorvani.App

// One message (or album) of a desktop conversation. The model decides what
// shows; this file lays it out and hands pointer events back to it.
Item {
    id: bubble
    required property QtObject model
    // The window's width sets the widest bubble.
    property int windowWidth: Window.width > 0 ? Window.width : 1100
    readonly property var colors: model.colors(AppTheme.dark)
    objectName: "bubble-" + model.messageId
    width: parent ? parent.width : 600
    implicitHeight: formLoader.implicitHeight
    z: model.hovered ? 2 : 0

    Loader {
        id: formLoader
        width: bubble.width
        sourceComponent: bubble.model.form === "callNote" ? callNoteForm
                       : bubble.model.form === "regular" ? regularForm
                       : bubble.model.form === "nudgeNote" ? nudgeForm : noticeForm
    }

    Component {
        id: callNoteForm
        CallNote { model: bubble.model; colors: bubble.colors }
    }

    Component {
        id: nudgeForm
        Item {
            implicitHeight: nudgeLine.implicitHeight + 16
            Row {
                id: nudgeLine
                objectName: "nudge-note"
                anchors.centerIn: parent
                Repeater {
                    model: bubble.model.nudgePieces
                    delegate: Text {
                        required property var modelData
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: modelData.text
                        font.pixelSize: 12.5 * AppTheme.textScale
                        color: modelData.sid !== "" ? AppTheme.primary : bubble.colors.secondaryText
                        MouseArea {
                            anchors.fill: parent
                            enabled: modelData.sid !== ""
                            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: bubble.model.openPerson(modelData.sid)
                        }
                    }
                }
            }
        }
    }

    Component {
        id: noticeForm
        NoticePill { text: bubble.model.noticeText; colors: bubble.colors }
    }

    Component {
        id: regularForm
        Item {
            id: regular
            readonly property bool out: bubble.model.out
            readonly property bool avatarShown: bubble.model.sender !== ""
            readonly property bool bare: bubble.model.bare
            readonly property int padX: bubble.model.voicePill ? 12 : 10
            readonly property int padY: bubble.model.voicePill ? 7 : 6
            readonly property real available: Math.min(bubble.model.maxWidth(bubble.windowWidth),
                                                       column.width - (avatarShown ? 38 : 0))
            readonly property real innerWidth: available - 2 * padX
            implicitHeight: column.implicitHeight + 6

            HoverHandler {
                onHoveredChanged: hovered ? bubble.model.enter() : bubble.model.leave()
            }

            Column {
                id: column
                y: 3
                x: regular.out ? 64 : 0
                width: regular.width - 64
                spacing: 2

                Text {
                    visible: bubble.model.header !== ""
                    x: regular.avatarShown ? 40 : 4
                    width: column.width - x - 4
                    horizontalAlignment: regular.out ? Text.AlignRight : Text.AlignLeft
                    textFormat: Text.PlainText
                    text: bubble.model.header
                    font.pixelSize: 11.5 * AppTheme.textScale
                    color: bubble.colors.secondaryText
                }

                Row {
                    id: row
                    spacing: 8
                    anchors.right: regular.out ? parent.right : undefined

                    Rectangle {
                        id: avatar
                        objectName: "sender-avatar"
                        visible: regular.avatarShown
                        width: 30
                        height: 30
                        radius: 15
                        color: bubble.model.nameColor
                        Text {
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: bubble.model.avatarLetter
                            color: "white"
                            font.pixelSize: 14 * AppTheme.textScale
                            font.bold: true
                        }
                        TapHandler {
                            onTapped: bubble.model.tapAvatar()
                            onDoubleTapped: bubble.model.doubleTapAvatar()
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
                            radius: bubble.model.voicePill ? 19 : 8
                            clip: true
                            color: regular.bare ? "transparent" : regular.out ? bubble.colors.outgoing : bubble.colors.incoming

                            MouseArea {
                                anchors.fill: parent
                                acceptedButtons: Qt.LeftButton | Qt.RightButton
                                cursorShape: bubble.model.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
                                onClicked: (mouse) => {
                                    if (mouse.button === Qt.RightButton) {
                                        const at = mapToItem(null, mouse.x, mouse.y)
                                        bubble.model.menuAt(at.x, at.y)
                                    } else {
                                        bubble.model.tap()
                                    }
                                }
                            }

                            Column {
                                id: inner
                                x: regular.bare ? 0 : regular.padX
                                y: regular.bare ? 0 : regular.padY
                                spacing: 0

                                Text {
                                    objectName: "sender-name"
                                    visible: regular.avatarShown
                                    width: Math.min(implicitWidth, regular.innerWidth)
                                    bottomPadding: 2
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    text: bubble.model.sender
                                    font.pixelSize: 12.5 * AppTheme.textScale
                                    font.weight: Font.DemiBold
                                    color: bubble.model.nameColor
                                }

                                Loader {
                                    active: bubble.model.hasQuote
                                    visible: active
                                    sourceComponent: ReplyQuote {
                                        width: Math.min(implicitWidth, regular.innerWidth)
                                        quote: bubble.model.quote
                                        color: bubble.colors.text
                                        onTapped: bubble.model.tapQuote()
                                    }
                                }

                                Item {
                                    id: body
                                    readonly property real timeWidth: timeLine.implicitWidth
                                    readonly property bool sameLine: regular.bare
                                        || content.width + 10 + timeWidth <= regular.innerWidth
                                    width: regular.bare ? content.width
                                         : sameLine ? content.width + 10 + timeWidth
                                         : Math.max(content.width, timeWidth)
                                    height: regular.bare ? content.height
                                          : sameLine ? Math.max(content.height, timeLine.height + 4)
                                          : content.height + 4 + timeLine.height

                                    Loader {
                                        id: content
                                        property real maxWidth: regular.innerWidth
                                        sourceComponent: {
                                            switch (bubble.model.body) {
                                            case "album": return albumContent
                                            case "locked": case "burnClosed": case "sealed": return markedContent
                                            case "voice": return voiceContent
                                            case "sticker": return stickerContent
                                            case "picture": return pictureContent
                                            case "file": return fileContent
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
                                        timeLine: bubble.model.timeLine
                                        color: regular.bare ? "white" : bubble.colors.secondaryText
                                        x: regular.bare ? timePill.x + 6 : body.width - width
                                        y: regular.bare ? timePill.y + 2 : body.height - height
                                    }
                                }

                                ReactionChips {
                                    visible: bubble.model.reactions.length > 0
                                    width: Math.min(naturalWidth, regular.innerWidth)
                                    topPadding: 4
                                    reactions: bubble.model.reactions
                                    color: bubble.colors.text
                                }
                            }
                        }
                    }
                }
            }

            HoverBar {
                id: hoverBar
                model: bubble.model
                visible: bubble.model.hovered && bar.shown
                // The bar stands beside the top of the box, on the free side.
                readonly property point boxAt: (bubble.model.hovered, box.width, box.height, column.width,
                                                box.mapToItem(regular, 0, 0))
                x: regular.out ? boxAt.x - 8 - width : boxAt.x + box.width + 8
                y: boxAt.y + 34 - height
            }
        }
    }

    // The kinds of content; each gets the width it may take as maxWidth.
    Component {
        id: textContent
        Column {
            id: textColumn
            width: Math.min(Math.max(textEdit.implicitWidth + 1, translation.visible ? translation.implicitWidth : 0),
                            parent.maxWidth)
            TextEdit {
                id: textEdit
                objectName: "bubble-selection"
                width: parent.width
                readOnly: true
                selectByMouse: true
                persistentSelection: false
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                text: bubble.model.text
                font.pixelSize: 14.5 * AppTheme.textScale
                color: bubble.colors.text
                selectionColor: "#553370FF"
                selectedTextColor: bubble.colors.text
                // The letters' size is the text's; emoji get a little more.
                // Formatting the document reports a text change of its own.
                property bool formatting: false
                function enlargeEmoji() {
                    if (formatting) return
                    formatting = true
                    BubbleText.enlargeEmoji(textDocument, font.pixelSize)
                    formatting = false
                }
                Component.onCompleted: enlargeEmoji()
                onTextChanged: enlargeEmoji()
                onSelectedTextChanged: if (selectedText === "") copyBar.visible = false

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton
                    onPressed: (mouse) => bubble.model.textPressed(mouse.buttons === Qt.RightButton, textEdit.selectedText !== "")
                    onReleased: (mouse) => {
                        const at = mapToItem(null, mouse.x, mouse.y)
                        if (!bubble.model.textReleased(mouse.buttons !== Qt.NoButton, at.x, at.y) && textEdit.selectedText !== "") {
                            copyBar.x = mouse.x
                            copyBar.y = mouse.y - copyBar.height
                            copyBar.visible = true
                        }
                    }
                }
                Rectangle {
                    id: copyBar
                    objectName: "bubble-copy-selection"
                    visible: false
                    z: 3
                    width: copyLabel.implicitWidth + 20
                    height: 30
                    radius: 6
                    color: AppTheme.desktopMenu
                    border.color: AppTheme.desktopBorder
                    Text { id: copyLabel; anchors.centerIn: parent; text: L10n.t("复制"); font.pixelSize: 13 * AppTheme.textScale; color: AppTheme.onSurface }
                    TapHandler { onTapped: { textEdit.copy(); copyBar.visible = false } }
                }
            }
            Column {
                id: translation
                objectName: "translation-" + bubble.model.messageId
                visible: bubble.model.details.translating || bubble.model.details.translation !== ""
                width: parent.width
                topPadding: 4
                spacing: 4
                Rectangle { width: parent.width; height: 1; color: Qt.rgba(bubble.colors.text.r, bubble.colors.text.g, bubble.colors.text.b, 0.15) }
                Text {
                    width: Math.min(implicitWidth, textColumn.parent ? textColumn.parent.maxWidth : implicitWidth)
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: bubble.model.details.translating ? L10n.t("正在翻译…") : bubble.model.details.translation
                    font.pixelSize: 13.5 * AppTheme.textScale
                    color: bubble.colors.text
                }
            }
        }
    }

    Component {
        id: linkContent
        Text {
            objectName: "bubble-link"
            width: Math.min(implicitWidth, parent.maxWidth)
            wrapMode: Text.WrapAnywhere
            textFormat: Text.PlainText
            text: bubble.model.text
            font.pixelSize: 14.5 * AppTheme.textScale
            font.underline: true
            color: AppTheme.primary
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: bubble.model.openLink() }
        }
    }

    Component {
        id: markedContent
        Column {
            width: Math.min(implicitWidth, parent.maxWidth)
            spacing: 2
            Row {
                spacing: 6
                Text { visible: bubble.model.content !== "burnClosed"; text: "🔒"; font.pixelSize: 17 * AppTheme.textScale; color: bubble.colors.text }
                Text {
                    visible: bubble.model.content === "burnClosed" || (bubble.model.content === "locked" && bubble.model.details.burnFlame)
                    text: "🔥"
                    font.pixelSize: 17 * AppTheme.textScale
                    color: AppTheme.error
                }
                Text { textFormat: Text.PlainText; text: bubble.model.text; font.pixelSize: 14.5 * AppTheme.textScale; color: bubble.colors.text; anchors.verticalCenter: parent.verticalCenter }
            }
            Text {
                visible: bubble.model.content === "locked" && bubble.model.details.pinHint !== ""
                textFormat: Text.PlainText
                text: bubble.model.details.pinHint
                font.pixelSize: 12.5 * AppTheme.textScale
                color: bubble.colors.secondaryText
            }
        }
    }

    Component {
        id: pictureContent
        Column {
            spacing: 4
            Rectangle {
                objectName: "bubble-picture"
                width: bubble.model.media.width
                height: bubble.model.media.height
                radius: 8
                clip: true
                color: Qt.rgba(bubble.colors.text.r, bubble.colors.text.g, bubble.colors.text.b, 0.08)
                Image {
                    anchors.fill: parent
                    source: bubble.model.media.thumb
                    fillMode: Image.PreserveAspectCrop
                }
                Text {
                    anchors.centerIn: parent
                    visible: bubble.model.media.kind === "video" || bubble.model.media.thumb === ""
                    text: bubble.model.media.kind === "video" ? "▶" : "🖼"
                    font.pixelSize: 30 * AppTheme.textScale
                    color: bubble.model.media.kind === "video" ? "white" : bubble.colors.secondaryText
                }
                Rectangle {
                    visible: bubble.model.media.duration !== ""
                    x: 6
                    y: parent.height - height - 6
                    width: durationText.implicitWidth + 10
                    height: durationText.implicitHeight + 4
                    radius: 8
                    color: Qt.rgba(0, 0, 0, 0.45)
                    Text { id: durationText; anchors.centerIn: parent; text: bubble.model.media.duration; font.pixelSize: 11 * AppTheme.textScale; color: "white" }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: bubble.model.media.viewable
                    cursorShape: bubble.model.media.viewable ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: bubble.model.openMedia()
                }
            }
            Text {
                visible: bubble.model.media.caption !== ""
                width: Math.min(implicitWidth, bubble.model.media.width)
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: bubble.model.media.caption
                font.pixelSize: 14.5 * AppTheme.textScale
                color: bubble.colors.text
            }
        }
    }

    Component {
        id: stickerContent
        Item {
            objectName: "bubble-sticker"
            width: 120
            height: 120
            Image { anchors.fill: parent; source: bubble.model.media.thumb; fillMode: Image.PreserveAspectFit }
            Text { anchors.centerIn: parent; visible: bubble.model.media.thumb === ""; text: "🙂"; font.pixelSize: 64 * AppTheme.textScale }
        }
    }

    Component {
        id: fileContent
        Row {
            objectName: "bubble-file"
            spacing: 10
            width: Math.min(implicitWidth, parent.maxWidth)
            Text { text: bubble.model.media.kind === "audio" ? "🎵" : "📄"; font.pixelSize: 28 * AppTheme.textScale; anchors.verticalCenter: parent.verticalCenter }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    width: Math.min(implicitWidth, 220)
                    elide: Text.ElideMiddle
                    textFormat: Text.PlainText
                    text: bubble.model.media.name
                    font.pixelSize: 14 * AppTheme.textScale
                    color: bubble.colors.text
                }
                Text { text: bubble.model.media.size; font.pixelSize: 12 * AppTheme.textScale; color: bubble.colors.secondaryText }
            }
        }
    }

    Component {
        id: voiceContent
        Column {
            spacing: 4
            Row {
                objectName: "bubble-voice"
                spacing: 8
                Rectangle {
                    objectName: "voice-toggle"
                    width: 30
                    height: 30
                    radius: 15
                    color: AppTheme.primary
                    Text {
                        anchors.centerIn: parent
                        text: bubble.model.voiceState === "playing" ? "⏸" : bubble.model.voiceState === "loading" ? "…" : "▶"
                        color: AppTheme.onPrimary
                        font.pixelSize: 13 * AppTheme.textScale
                    }
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: bubble.model.toggleVoice() }
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Repeater {
                        model: 18
                        Rectangle {
                            required property int index
                            anchors.verticalCenter: parent.verticalCenter
                            width: 2
                            height: 6 + (index * 7 % 11) * 1.4
                            radius: 1
                            color: Qt.rgba(bubble.colors.text.r, bubble.colors.text.g, bubble.colors.text.b, 0.55)
                        }
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: bubble.model.media.duration
                    font.pixelSize: 12 * AppTheme.textScale
                    color: bubble.colors.secondaryText
                }
            }
            Text {
                visible: bubble.model.details.transcribing || bubble.model.details.transcript !== ""
                width: Math.min(implicitWidth, 260)
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: bubble.model.details.transcribing ? L10n.t("正在转换…") : bubble.model.details.transcript
                font.pixelSize: 13.5 * AppTheme.textScale
                color: bubble.colors.text
            }
        }
    }

    Component {
        id: cardContent
        Column {
            objectName: "bubble-card"
            width: 220
            spacing: 6
            Row {
                spacing: 10
                Rectangle {
                    width: 40
                    height: 40
                    radius: 20
                    color: AppTheme.primary
                    Text { anchors.centerIn: parent; text: (bubble.model.details.cardName || "?").charAt(0).toUpperCase(); color: AppTheme.onPrimary; font.pixelSize: 18 * AppTheme.textScale }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Text { width: 160; elide: Text.ElideRight; textFormat: Text.PlainText; text: bubble.model.details.cardName; font.pixelSize: 14.5 * AppTheme.textScale; color: bubble.colors.text }
                    Text { width: 160; elide: Text.ElideRight; textFormat: Text.PlainText; text: bubble.model.details.cardUser; font.pixelSize: 12 * AppTheme.textScale; color: bubble.colors.secondaryText }
                }
            }
            Rectangle { width: parent.width; height: 1; color: Qt.rgba(bubble.colors.text.r, bubble.colors.text.g, bubble.colors.text.b, 0.12) }
            Text { text: L10n.t("个人名片"); font.pixelSize: 11 * AppTheme.textScale; color: bubble.colors.secondaryText }
        }
    }

    Component {
        id: locationContent
        Row {
            objectName: "bubble-location"
            spacing: 8
            width: Math.min(implicitWidth, parent.maxWidth)
            Text { text: "📍"; font.pixelSize: 24 * AppTheme.textScale; anchors.verticalCenter: parent.verticalCenter }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text { width: Math.min(implicitWidth, 220); elide: Text.ElideRight; textFormat: Text.PlainText; text: bubble.model.details.placeName; font.pixelSize: 14.5 * AppTheme.textScale; font.weight: Font.DemiBold; color: bubble.colors.text }
                Text { visible: text !== ""; width: Math.min(implicitWidth, 220); elide: Text.ElideRight; textFormat: Text.PlainText; text: bubble.model.details.placeAddress; font.pixelSize: 12 * AppTheme.textScale; color: bubble.colors.secondaryText }
            }
        }
    }

    Component {
        id: albumContent
        Grid {
            objectName: "bubble-album"
            columns: 2
            spacing: 2
            Repeater {
                model: bubble.model.album
                delegate: Rectangle {
                    required property var modelData
                    required property int index
                    width: 110
                    height: 110
                    radius: 4
                    clip: true
                    color: Qt.rgba(bubble.colors.text.r, bubble.colors.text.g, bubble.colors.text.b, 0.1)
                    Image { anchors.fill: parent; source: modelData.thumb; fillMode: Image.PreserveAspectCrop }
                    Text {
                        anchors.centerIn: parent
                        visible: modelData.kind === "video" || modelData.thumb === ""
                        text: modelData.kind === "video" ? "▶" : "🖼"
                        font.pixelSize: 26 * AppTheme.textScale
                        color: modelData.kind === "video" ? "white" : bubble.colors.secondaryText
                    }
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: bubble.model.openAlbumItem(index) }
                }
            }
        }
    }
}
