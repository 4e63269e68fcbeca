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
    Accessible.role: Accessible.ListItem
    Accessible.name: model.accessibleName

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

            // Hovered while the pointer is on the bubble or on its bar, which
            // keeps the rows under it from taking the hover.
            HoverHandler { id: pointerOver }
            readonly property bool pointerIn: pointerOver.hovered || (hoverBar.item !== null && hoverBar.item.pointerIn)
            onPointerInChanged: pointerIn ? bubble.model.enter() : bubble.model.leave()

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
                    // Not an anchor: a reused row that let go of it would keep the old x.
                    x: regular.out ? column.width - width : 0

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
                        Accessible.role: Accessible.Button
                        Accessible.name: bubble.model.sender
                        Accessible.onPressAction: bubble.model.tapAvatar()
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
                                    id: senderName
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
                                    id: quoteRow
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
                                        objectName: "bubble-time"
                                        timeLine: bubble.model.timeLine
                                        color: regular.bare ? "white" : bubble.colors.secondaryText
                                        x: regular.bare ? timePill.x + 6 : body.width - width
                                        y: regular.bare ? timePill.y + 2 : body.height - height
                                    }
                                }

                                ReactionChips {
                                    id: chips
                                    visible: bubble.model.reactions.length > 0
                                    width: Math.min(naturalWidth, regular.innerWidth)
                                    topPadding: 4
                                    reactions: bubble.model.reactions
                                    color: bubble.colors.text
                                    onTapped: (reaction) => bubble.model.tapReaction(reaction)
                                }
                            }
                        }
                    }
                }

                Text {
                    objectName: "bubble-footer"
                    visible: bubble.model.footer !== ""
                    x: regular.avatarShown ? 40 : 4
                    width: column.width - x - 4
                    horizontalAlignment: regular.out ? Text.AlignRight : Text.AlignLeft
                    textFormat: Text.PlainText
                    text: bubble.model.footer
                    font.pixelSize: 11 * AppTheme.textScale
                    color: bubble.model.footerAlert ? AppTheme.error : bubble.colors.secondaryText
                    TapHandler { onTapped: bubble.model.tapFooter() }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }

            // Built only while hovered: a long list lays out no bars it does not show.
            Loader {
                id: hoverBar
                active: bubble.model.hovered && bubble.model.hoverBar.shown
                // The bar stands beside the top of the box, on the free side.
                readonly property point boxAt: (bubble.model.hovered, box.width, box.height, column.width,
                                                box.mapToItem(regular, 0, 0))
                x: regular.out ? boxAt.x - 8 - width : boxAt.x + box.width + 8
                y: boxAt.y + 34 - height
                sourceComponent: HoverBar { model: bubble.model }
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
                Component.onCompleted: {
                    EmojiFont.attach(textDocument)
                    enlargeEmoji()
                }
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
                    Text { textFormat: Text.PlainText; id: copyLabel; anchors.centerIn: parent; text: L10n.t("复制"); font.pixelSize: 13 * AppTheme.textScale; color: AppTheme.onSurface }
                    TapHandler { onTapped: { textEdit.copy(); copyBar.visible = false } }
                    Accessible.role: Accessible.Button
                    Accessible.name: copyLabel.text
                    Accessible.onPressAction: { textEdit.copy(); copyBar.visible = false }
                }
            }
            TranscriptBlock {
                id: translation
                objectName: "translation-" + bubble.model.messageId
                visible: bubble.model.details.translating || bubble.model.details.translation !== ""
                text: bubble.model.details.translation
                running: bubble.model.details.translating
                collapsed: bubble.model.details.translationCollapsed
                runningText: L10n.t("正在翻译…")
                collapsedText: L10n.t("译文已收起，点按展开")
                icon: "文"
                color: bubble.colors.text
                onToggled: bubble.model.toggleTranslation()
            }
        }
    }

    Component {
        id: linkContent
        LinkText {
            objectName: "bubble-link"
            width: Math.min(implicitWidth, parent.maxWidth)
            address: bubble.model.link.address
            pageName: bubble.model.link.name
            iconBytes: bubble.model.link.icon
            marked: bubble.model.link.marked
            textColor: bubble.colors.text
            onActivated: bubble.model.openLink()
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }

    Component {
        id: markedContent
        Column {
            width: Math.min(implicitWidth, parent.maxWidth)
            spacing: 2
            Row {
                spacing: 6
                Text { textFormat: Text.PlainText; visible: bubble.model.content !== "burnClosed"; text: "🔒"; font.pixelSize: 17 * AppTheme.textScale; color: bubble.colors.text }
                Text {
                    textFormat: Text.PlainText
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

    // The attachment's load state over a picture: spinner, size, failure or expiry.
    component MediaBadge: Rectangle {
        property string label
        width: badgeText.implicitWidth + 12
        height: badgeText.implicitHeight + 4
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.4)
        Text {
            id: badgeText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: parent.label
            font.pixelSize: 11 * AppTheme.textScale
            font.weight: Font.Medium
            color: "white"
        }
    }

    component Spinner: Rectangle {
        id: spinner
        property color tint: "white"
        width: 22
        height: 22
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.35)
        Rectangle { width: 6; height: 6; radius: 3; color: spinner.tint; x: spinner.width / 2 - 3; y: -1 }
        RotationAnimation on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: spinner.visible }
    }

    Component {
        id: pictureContent
        Column {
            spacing: 4
            Component.onCompleted: bubble.model.showMedia()
            Rectangle {
                id: pictureArea
                objectName: "bubble-picture"
                readonly property string state: bubble.model.mediaState
                readonly property bool video: bubble.model.media.kind === "video"
                width: bubble.model.media.width
                height: bubble.model.media.height
                radius: 9
                color: AppTheme.dark ? "#2A3942" : "#E4E6EB"
                BubblePicture {
                    id: picture
                    objectName: "bubble-picture-image"
                    anchors.fill: parent
                    radius: 9
                    image: bubble.model.picture
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    visible: !picture.ready && !pictureArea.video
                    text: "🖼"
                    font.pixelSize: 30 * AppTheme.textScale
                    color: bubble.colors.secondaryText
                }
                Rectangle {
                    visible: pictureArea.video
                    anchors.centerIn: parent
                    width: 48
                    height: 48
                    radius: 24
                    color: Qt.rgba(0, 0, 0, 0.45)
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; anchors.horizontalCenterOffset: 2; text: "▶"; font.pixelSize: 22; color: "white" }
                }
                // The video's length along the bottom, or a spinner while its frame is made.
                Rectangle {
                    visible: pictureArea.video
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 28
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.55) }
                    }
                    Row {
                        x: 7
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Text { textFormat: Text.PlainText; text: "🎬"; font.pixelSize: 11; color: "white" }
                        Spinner { visible: bubble.model.videoWorking && bubble.model.videoDuration === "--:--"; width: 11; height: 11 }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "video-duration"
                            visible: !(bubble.model.videoWorking && bubble.model.videoDuration === "--:--")
                            text: bubble.model.videoDuration
                            font.pixelSize: 12 * AppTheme.textScale
                            font.weight: Font.Medium
                            color: "white"
                        }
                    }
                }
                MediaBadge {
                    objectName: "media-badge"
                    visible: !pictureArea.video && pictureArea.state !== "shown"
                    x: 6
                    y: parent.height - height - 6
                    label: pictureArea.state === "expired" ? L10n.t("文件已过期")
                         : pictureArea.state === "failed" ? L10n.t("加载失败，点击重试")
                         : bubble.model.media.size
                }
                Spinner {
                    objectName: "media-loading"
                    visible: pictureArea.state === "loading"
                    anchors.centerIn: parent
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bubble.model.openMedia()
                    Accessible.role: Accessible.Button
                    Accessible.name: bubble.model.accessibleName
                    Accessible.onPressAction: bubble.model.openMedia()
                }
            }
            Text {
                visible: bubble.model.media.caption !== ""
                width: Math.min(implicitWidth, bubble.model.media.width)
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: bubble.model.media.caption
                font.pixelSize: 15 * AppTheme.textScale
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
            Component.onCompleted: bubble.model.showMedia()
            BubblePicture { id: sticker; anchors.fill: parent; fit: true; image: bubble.model.picture }
            Rectangle {
                visible: !sticker.ready
                anchors.fill: parent
                radius: 12
                color: AppTheme.dark ? "#2A3942" : "#E4E6EB"
            }
        }
    }

    Component {
        id: fileContent
        Item {
            id: fileItem
            objectName: "bubble-file"
            readonly property string state: bubble.model.mediaState
            width: Math.min(fileRow.implicitWidth, parent.maxWidth)
            height: fileRow.implicitHeight
            Component.onCompleted: bubble.model.showMedia()
            Row {
                id: fileRow
                spacing: 10
                Item {
                    width: 28
                    height: 34
                    anchors.verticalCenter: parent.verticalCenter
                    Text { textFormat: Text.PlainText; visible: fileItem.state !== "loading"; text: bubble.model.media.kind === "audio" ? "🎵" : bubble.model.media.kind === "image" ? "🖼" : "📄"; font.pixelSize: 28 * AppTheme.textScale }
                    Spinner { objectName: "media-loading"; visible: fileItem.state === "loading"; anchors.centerIn: parent; tint: bubble.colors.text }
                }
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
                    Text {
                        textFormat: Text.PlainText
                        objectName: "file-size"
                        text: fileItem.state === "expired" ? L10n.t("文件已过期") : bubble.model.media.size
                        font.pixelSize: 12 * AppTheme.textScale
                        color: Qt.rgba(bubble.colors.text.r, bubble.colors.text.g, bubble.colors.text.b, 0.7)
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: bubble.model.openMedia()
                Accessible.role: Accessible.Button
                Accessible.name: bubble.model.accessibleName
                Accessible.onPressAction: bubble.model.openMedia()
            }
        }
    }

    Component {
        id: voiceContent
        Column {
            spacing: 4
            Component.onCompleted: bubble.model.showMedia()
            Item {
                id: voiceRow
                objectName: "bubble-voice"
                readonly property string state: bubble.model.voiceState
                width: voiceLine.implicitWidth
                height: 24
                Row {
                    id: voiceLine
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Item {
                        objectName: "voice-toggle"
                        width: 16
                        height: 16
                        anchors.verticalCenter: parent.verticalCenter
                        Spinner { visible: voiceRow.state === "loading"; anchors.fill: parent; tint: bubble.colors.text }
                        Text {
                            textFormat: Text.PlainText
                            objectName: voiceRow.state === "playing" ? "voice-pause" : "voice-play"
                            visible: voiceRow.state !== "loading"
                            anchors.centerIn: parent
                            text: voiceRow.state === "playing" ? "⏸" : voiceRow.state === "expired" ? "⊘" : voiceRow.state === "failed" ? "↻" : "▶"
                            color: bubble.colors.text
                            font.pixelSize: 14 * AppTheme.textScale
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        visible: voiceRow.state === "expired"
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.t("文件已过期")
                        font.pixelSize: 12 * AppTheme.textScale
                        color: Qt.rgba(bubble.colors.text.r, bubble.colors.text.g, bubble.colors.text.b, 0.7)
                    }
                    // A fixed waveform: it does not follow the sound.
                    Row {
                        visible: voiceRow.state !== "expired"
                        anchors.verticalCenter: parent.verticalCenter
                        height: 20
                        spacing: 2
                        Repeater {
                            model: [6, 12, 18, 10, 14, 20, 8, 16, 12, 6, 14, 10, 18, 8]
                            Rectangle {
                                required property int modelData
                                anchors.verticalCenter: parent.verticalCenter
                                width: 2
                                height: modelData
                                radius: 1
                                color: bubble.colors.text
                            }
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: bubble.model.media.voiceLength
                        font.pixelSize: 13 * AppTheme.textScale
                        color: bubble.colors.text
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bubble.model.toggleVoice()
                    Accessible.role: Accessible.Button
                    Accessible.name: bubble.model.voiceState === "playing" ? L10n.t("暂停") : L10n.t("播放")
                    Accessible.onPressAction: bubble.model.toggleVoice()
                }
            }
            TranscriptBlock {
                objectName: "transcript-" + bubble.model.messageId
                visible: bubble.model.details.transcribing || bubble.model.details.transcript !== ""
                text: bubble.model.details.transcript
                running: bubble.model.details.transcribing
                collapsed: bubble.model.details.transcriptCollapsed
                color: bubble.colors.text
                onToggled: bubble.model.toggleTranscript()
            }
            TranscriptBlock {
                objectName: "translation-" + bubble.model.messageId
                visible: bubble.model.details.translating || bubble.model.details.translation !== ""
                text: bubble.model.details.translation
                running: bubble.model.details.translating
                collapsed: bubble.model.details.translationCollapsed
                runningText: L10n.t("正在翻译…")
                collapsedText: L10n.t("译文已收起，点按展开")
                icon: "文"
                color: bubble.colors.text
                onToggled: bubble.model.toggleTranslation()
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
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: (bubble.model.details.cardName || "?").charAt(0).toUpperCase(); color: AppTheme.onPrimary; font.pixelSize: 18 * AppTheme.textScale }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Text { width: 160; elide: Text.ElideRight; textFormat: Text.PlainText; text: bubble.model.details.cardName; font.pixelSize: 14.5 * AppTheme.textScale; color: bubble.colors.text }
                    Text { width: 160; elide: Text.ElideRight; textFormat: Text.PlainText; text: bubble.model.details.cardUser; font.pixelSize: 12 * AppTheme.textScale; color: bubble.colors.secondaryText }
                }
            }
            Rectangle { width: parent.width; height: 1; color: Qt.rgba(bubble.colors.text.r, bubble.colors.text.g, bubble.colors.text.b, 0.12) }
            Text { textFormat: Text.PlainText; text: L10n.t("个人名片"); font.pixelSize: 11 * AppTheme.textScale; color: bubble.colors.secondaryText }
        }
    }

    Component {
        id: locationContent
        Row {
            objectName: "bubble-location"
            spacing: 8
            width: Math.min(implicitWidth, parent.maxWidth)
            Text { textFormat: Text.PlainText; text: "📍"; font.pixelSize: 24 * AppTheme.textScale; anchors.verticalCenter: parent.verticalCenter }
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
            Component.onCompleted: bubble.model.showMedia()
            Repeater {
                model: bubble.model.album
                delegate: Rectangle {
                    required property var modelData
                    required property int index
                    width: 109
                    height: 109
                    radius: 4
                    clip: true
                    color: AppTheme.dark ? "#2A3942" : "#E4E6EB"
                    BubblePicture {
                        id: tile
                        anchors.fill: parent
                        // Rebuilt whenever a tile's picture arrives.
                        image: (bubble.model.mediaState, bubble.model.videoWorking, bubble.model.tilePicture(index))
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        visible: modelData.kind === "video" || !tile.ready
                        text: modelData.kind === "video" ? "▶" : "🖼"
                        font.pixelSize: 26 * AppTheme.textScale
                        color: modelData.kind === "video" ? "white" : bubble.colors.secondaryText
                    }
                    Text {
                        textFormat: Text.PlainText
                        visible: modelData.duration !== ""
                        x: 7
                        y: parent.height - height - 6
                        text: modelData.duration
                        font.pixelSize: 12 * AppTheme.textScale
                        font.weight: Font.Medium
                        color: "white"
                    }
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: bubble.model.openAlbumItem(index) }
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.kind === "video" ? L10n.t("[视频]") : L10n.t("[图片]")
                    Accessible.onPressAction: bubble.model.openAlbumItem(index)
                }
            }
        }
    }
}
