import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's media viewer: pages side by side, bars above and below that a
// tap shows or hides, a vertical drag to dismiss, zoom on pictures.
FocusScope {
    id: viewer
    required property MobileMediaViewerModel model
    objectName: "mobile-media-viewer"
    focus: true
    Component.onCompleted: forceActiveFocus()

    // The current picture's flight from and back to its page (MediaFlight).
    readonly property string flightName: "media-" + viewer.model.messageId
    property real dragOffset: 0
    // Two fingers are on a picture: the pager and the dismiss drag stand still.
    property bool pinching: false
    readonly property bool locked: viewer.model.zoomed || viewer.pinching

    Keys.onEscapePressed: viewer.model.composing ? viewer.model.stopComposing() : viewer.model.close()
    Keys.onLeftPressed: if (!viewer.model.composing) viewer.model.go(-1)
    Keys.onRightPressed: if (!viewer.model.composing) viewer.model.go(1)

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: viewer.model.dragOpacity(viewer.dragOffset, viewer.height)
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: (wheel) => wheel.accepted = true }
    }

    NumberAnimation {
        id: springBack
        target: viewer
        property: "dragOffset"
        to: 0
        duration: 200
        easing.type: Easing.OutCubic
        onFinished: viewer.model.setDragging(false)
    }

    ListView {
        id: pager
        objectName: "viewer-pager"
        x: -10
        width: parent.width + 20
        height: parent.height
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        boundsBehavior: Flickable.StopAtBounds
        highlightMoveDuration: 250
        interactive: !viewer.locked && viewer.dragOffset === 0
        model: viewer.model.pages
        currentIndex: viewer.model.index
        Component.onCompleted: positionViewAtIndex(viewer.model.index, ListView.Beginning)
        onCurrentIndexChanged: viewer.model.setPage(currentIndex)

        delegate: Item {
            id: slot
            required property int index
            required property string messageId
            required property string kind
            required property string pageState
            required property string failure
            required property var picture
            required property real aspect
            required property var video
            objectName: "viewer-page-" + index
            width: pager.width
            height: pager.height
            readonly property bool current: index === viewer.model.index

            Item {
                id: content
                x: 10
                width: parent.width - 20
                height: parent.height
                transform: [
                    Translate { y: slot.current ? viewer.dragOffset : 0 },
                    Scale {
                        origin.x: content.width / 2
                        origin.y: content.height / 2
                        xScale: slot.current ? viewer.model.dragScale(viewer.dragOffset, viewer.height) : 1
                        yScale: xScale
                    }
                ]
                // Hidden while its picture flies to or from this page's frame.
                opacity: frame.FlightTag.away ? 0 : 1

                // The framed box: the media's proportions, centred; where
                // the picture lands and takes off.
                Item {
                    id: frame
                    objectName: "viewer-frame"
                    readonly property real ratio: slot.aspect > 0 ? slot.aspect : content.width / Math.max(content.height, 1)
                    anchors.centerIn: parent
                    width: Math.min(content.width, content.height * ratio)
                    height: width / ratio
                    FlightTag.name: "media-" + slot.messageId
                    FlightTag.picture: slot.picture
                }

                // A picture: fitted, zoomed by pinching or a double tap.
                Item {
                    id: zoomArea
                    anchors.fill: parent
                    visible: slot.kind === "image"
                    clip: true
                    Item {
                        id: zoomBox
                        width: zoomArea.width
                        height: zoomArea.height
                        transformOrigin: Item.TopLeft
                        onScaleChanged: viewer.model.setZoomed(slot.index, scale > 1.01)
                        Behavior on scale { enabled: !pinch.active; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
                        Behavior on x { enabled: !pinch.active && !pan.active; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
                        Behavior on y { enabled: !pinch.active && !pan.active; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
                        BubblePicture {
                            objectName: "viewer-picture"
                            anchors.fill: parent
                            fit: true
                            largestScale: zoomBox.scale
                            image: slot.picture
                        }
                        PinchHandler {
                            id: pinch
                            target: zoomBox
                            minimumScale: 1
                            maximumScale: 6
                            onActiveChanged: {
                                viewer.pinching = active
                                if (active && viewer.dragOffset !== 0) springBack.start()
                                if (!active && zoomBox.scale <= 1.01) { zoomBox.x = 0; zoomBox.y = 0; pager.positionViewAtIndex(slot.index, ListView.Beginning) }
                            }
                        }
                        DragHandler { id: pan; target: zoomBox; enabled: zoomBox.scale > 1.01 }
                    }
                    TapHandler {
                        onTapped: viewer.model.toggleBars()
                        onDoubleTapped: (point) => {
                            if (zoomBox.scale > 1.01) {
                                zoomBox.scale = 1; zoomBox.x = 0; zoomBox.y = 0
                            } else {
                                const p = point.position
                                zoomBox.scale = 2.5; zoomBox.x = -1.5 * p.x; zoomBox.y = -1.5 * p.y
                            }
                        }
                    }
                }

                // A video: its page once loaded, the poster before.
                BubblePicture {
                    anchors.fill: parent
                    fit: true
                    visible: slot.kind === "video" && !slot.video
                    image: slot.picture
                    TapHandler { onTapped: viewer.model.toggleBars() }
                }
                Loader {
                    anchors.fill: parent
                    active: slot.kind === "video" && slot.video !== null
                    sourceComponent: Component {
                        VideoPageView {
                            page: slot.video
                            poster: slot.picture
                            bottomInset: bottomBar.height
                        }
                    }
                }

                BusyIndicator {
                    anchors.centerIn: parent
                    width: 44
                    height: 44
                    running: slot.pageState === "loading"
                    visible: running && !(slot.kind === "video" && slot.video)
                    palette.dark: "white"
                }
                Rectangle {
                    objectName: "viewer-error"
                    anchors.centerIn: parent
                    visible: slot.pageState === "failed" || slot.pageState === "expired"
                    width: errorColumn.implicitWidth + 24
                    height: errorColumn.implicitHeight + 16
                    radius: 8
                    color: Qt.rgba(0, 0, 0, 0.54)
                    Column {
                        id: errorColumn
                        anchors.centerIn: parent
                        spacing: 6
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            textFormat: Text.PlainText
                            text: slot.failure
                            font.pixelSize: 14
                            color: "white"
                        }
                        Text {
                            objectName: "viewer-retry"
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: slot.pageState === "failed"
                            textFormat: Text.PlainText
                            text: L10n.t("重试")
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: "#8AB4F8"
                            TapHandler { onTapped: viewer.model.retry(slot.index) }
                        }
                    }
                }
            }
        }
    }

    DragHandler {
        id: dismiss
        target: null
        xAxis.enabled: false
        enabled: !viewer.locked
        onActiveChanged: {
            if (active) {
                springBack.stop()
                viewer.model.setDragging(true)
                return
            }
            if (viewer.model.dismissCloses(viewer.dragOffset, centroid.velocity.y)) viewer.model.close()
            else springBack.start()
        }
        onTranslationChanged: if (active) viewer.dragOffset = translation.y
    }

    Text {
        objectName: "viewer-burst"
        anchors.centerIn: parent
        visible: viewer.model.burst !== ""
        textFormat: Text.PlainText
        text: viewer.model.burst
        font.pixelSize: 72
        font.bold: true
        color: "white"
        scale: 1
        onTextChanged: pop.restart()
        Connections { target: viewer.model; function onBurstChanged() { pop.restart() } }
        NumberAnimation on scale { id: pop; from: 0.5; to: 1; duration: 250; easing.type: Easing.OutBack; running: false }
    }

    // The top bar: close, who sent it and when.
    Rectangle {
        id: topBar
        objectName: "viewer-top-bar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 52
        color: Qt.rgba(0, 0, 0, 0.55)
        opacity: viewer.model.barsVisible ? 1 : 0
        enabled: viewer.model.barsVisible
        Behavior on opacity { NumberAnimation { duration: 180 } }
        // A tap on the bar or one of its buttons stays there: it never
        // reaches the page under it, whose tap shows or hides the bars.
        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds }
        Rectangle {
            objectName: "viewer-close"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            radius: 18
            color: Qt.rgba(1, 1, 1, 0.16)
            ThemeGlyph { anchors.centerIn: parent; text: "✕"; pixelSize: 18; color: "white" }
            TapHandler { onTapped: viewer.model.close() }
            Accessible.role: Accessible.Button
            Accessible.name: L10n.t("关闭")
        }
        Column {
            anchors.left: parent.left
            anchors.leftMargin: 56
            width: parent.width - 64
            anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "viewer-sender"
                width: parent.width
                textFormat: Text.PlainText
                text: viewer.model.sender
                elide: Text.ElideRight
                font.pixelSize: 15
                font.bold: true
                color: "white"
            }
            Text {
                objectName: "viewer-time"
                textFormat: Text.PlainText
                text: viewer.model.time
                font.pixelSize: 12
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }
    }

    // The bottom bar: caption, reply row, strip and actions, or the reply composer.
    Rectangle {
        id: bottomBar
        objectName: "viewer-bottom-bar"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: bottomColumn.implicitHeight + 12
        color: Qt.rgba(0, 0, 0, 0.55)
        opacity: viewer.model.barsVisible ? 1 : 0
        enabled: viewer.model.barsVisible
        Behavior on opacity { NumberAnimation { duration: 180 } }
        // A tap on the bar or one of its buttons stays there: it never
        // reaches the page under it, whose tap shows or hides the bars.
        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds }

        Column {
            id: bottomColumn
            x: 12
            y: 6
            width: parent.width - 24
            spacing: 8

            Row {
                id: composer
                visible: viewer.model.composing
                width: parent.width
                spacing: 8
                Rectangle {
                    width: parent.width - send.width - 8
                    height: Math.max(38, field.implicitHeight)
                    radius: 19
                    color: Qt.rgba(1, 1, 1, 0.14)
                    TextArea {
                        id: field
                        objectName: "viewer-reply-field"
                        anchors.fill: parent
                        leftPadding: 14
                        rightPadding: 14
                        wrapMode: TextEdit.Wrap
                        placeholderText: L10n.t("回复…")
                        placeholderTextColor: Qt.rgba(1, 1, 1, 0.6)
                        color: "white"
                        font.pixelSize: 16
                        background: null
                        text: viewer.model.replyText
                        onTextChanged: viewer.model.replyText = text
                        onActiveFocusChanged: if (!activeFocus && viewer.model.composing) viewer.model.stopComposing()
                        Keys.onEscapePressed: viewer.model.stopComposing()
                    }
                }
                Rectangle {
                    id: send
                    objectName: "viewer-reply-send"
                    width: 38
                    height: 38
                    radius: 19
                    color: viewer.model.canSend ? "#1A73E8" : Qt.rgba(1, 1, 1, 0.2)
                    ThemeGlyph { anchors.centerIn: parent; text: "➤"; pixelSize: 18; color: "white" }
                    TapHandler { enabled: viewer.model.canSend; onTapped: viewer.model.sendReply() }
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.t("发送")
                }
            }
            Connections {
                target: viewer.model
                function onComposingChanged() {}
                function onChanged() { if (viewer.model.composing && !field.activeFocus) field.forceActiveFocus() }
            }

            Flickable {
                objectName: "viewer-caption"
                visible: !viewer.model.composing && viewer.model.caption !== ""
                width: parent.width
                height: Math.min(captionText.implicitHeight, viewer.model.captionExpanded ? viewer.height * 0.4 : captionText.implicitHeight)
                contentHeight: captionText.implicitHeight
                clip: true
                interactive: viewer.model.captionExpanded
                Text {
                    id: captionText
                    width: parent.width
                    wrapMode: Text.Wrap
                    maximumLineCount: viewer.model.captionExpanded ? 1000 : 4
                    elide: Text.ElideRight
                    lineHeight: 1.35
                    textFormat: Text.PlainText
                    text: viewer.model.caption
                    font.pixelSize: 15
                    color: "white"
                }
                TapHandler { onTapped: viewer.model.toggleCaption() }
            }

            Row {
                visible: !viewer.model.composing && (viewer.model.replyPill || viewer.model.quickReactions.length > 0)
                width: parent.width
                spacing: 4
                Rectangle {
                    objectName: "viewer-reply-pill"
                    visible: viewer.model.replyPill
                    width: parent.width - reactions.width - 4
                    height: 38
                    radius: 19
                    color: Qt.rgba(1, 1, 1, 0.14)
                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: L10n.t("回复…")
                        font.pixelSize: 15
                        color: Qt.rgba(1, 1, 1, 0.6)
                    }
                    TapHandler { onTapped: viewer.model.startComposing() }
                }
                Row {
                    id: reactions
                    visible: viewer.model.quickReactions.length > 0
                    Repeater {
                        model: viewer.model.quickReactions
                        delegate: Text {
                            required property string modelData
                            objectName: "viewer-react-" + modelData
                            width: 40
                            height: 40
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            textFormat: Text.PlainText
                            text: modelData
                            font.pixelSize: 24
                            TapHandler { onTapped: viewer.model.react(parent.modelData) }
                        }
                    }
                    Item {
                        objectName: "viewer-more-reactions"
                        width: 40
                        height: 40
                        ThemeGlyph { anchors.centerIn: parent; text: "☺"; pixelSize: 24; color: "white" }
                        Accessible.role: Accessible.Button
                        Accessible.name: L10n.t("更多表情")
                        TapHandler { onTapped: picker.open() }
                    }
                }
            }

            ListView {
                id: strip
                objectName: "viewer-strip"
                visible: !viewer.model.composing && viewer.model.count > 1
                width: parent.width
                height: 62
                orientation: ListView.Horizontal
                spacing: 3
                leftMargin: Math.max((width - 42) / 2, 0)
                rightMargin: leftMargin
                model: viewer.model.strip
                interactive: true
                Component.onCompleted: contentX = viewer.model.stripOffset(viewer.model.index, contentWidth) - leftMargin
                Connections {
                    target: viewer.model
                    function onChanged() {
                        stripMove.to = viewer.model.stripOffset(viewer.model.index, strip.contentWidth - 42) - strip.leftMargin
                        stripMove.restart()
                    }
                }
                NumberAnimation { id: stripMove; target: strip; property: "contentX"; duration: 200; easing.type: Easing.OutCubic }
                delegate: Item {
                    required property int index
                    required property string kind
                    required property bool current
                    required property var thumb
                    objectName: "viewer-strip-" + index
                    width: current ? 42 : 32
                    height: 62
                    Behavior on width { NumberAnimation { duration: 150 } }
                    Rectangle {
                        anchors.centerIn: parent
                        width: parent.width
                        height: parent.current ? 54 : 44
                        radius: 4
                        clip: true
                        color: Qt.rgba(1, 1, 1, 0.12)
                        border.width: parent.current ? 2 : 0
                        border.color: "white"
                        opacity: parent.current ? 1 : 0.75
                        BubblePicture { anchors.fill: parent; anchors.margins: parent.border.width; image: thumb }
                        Text {
                            anchors.centerIn: parent
                            visible: kind === "video"
                            textFormat: Text.PlainText
                            text: "▶"
                            font.pixelSize: 12
                            color: "white"
                        }
                    }
                    TapHandler { onTapped: pager.positionViewAtIndex(index, ListView.Beginning) || viewer.model.setPage(index) }
                }
            }

            Row {
                id: actions
                visible: !viewer.model.composing
                width: parent.width
                readonly property int shown: (viewer.model.showSave ? 1 : 0) + (viewer.model.showForward ? 1 : 0)
                                             + (viewer.model.showFavorite ? 1 : 0) + (viewer.model.showReply ? 1 : 0)
                                             + (viewer.model.showDelete ? 1 : 0)
                readonly property real slot: shown > 0 ? width / shown : width
                ViewerAction {
                    objectName: "viewer-save"; visible: viewer.model.showSave; width: actions.slot
                    glyph: "⬇"; label: L10n.t("保存"); enabledState: viewer.model.saveEnabled
                    onActivated: viewer.model.save()
                }
                ViewerAction {
                    objectName: "viewer-forward"; visible: viewer.model.showForward; width: actions.slot
                    glyph: "↪"; label: L10n.t("转发"); onActivated: viewer.model.forward()
                }
                ViewerAction {
                    id: star
                    objectName: "viewer-favorite"; visible: viewer.model.showFavorite; width: actions.slot
                    glyph: viewer.model.favorited ? "★" : "☆"
                    glyphColor: viewer.model.favorited ? "#FFC107" : "white"
                    label: viewer.model.favorited ? L10n.t("取消收藏") : L10n.t("收藏")
                    onActivated: viewer.model.toggleFavorite()
                    Connections { target: viewer.model; function onFavoritePopped() { star.pop() } }
                }
                ViewerAction {
                    objectName: "viewer-reply"; visible: viewer.model.showReply; width: actions.slot
                    glyph: "↩"; label: L10n.t("回复"); onActivated: viewer.model.reply()
                }
                ViewerAction {
                    id: deleteAction
                    objectName: "viewer-delete"; visible: viewer.model.showDelete; width: actions.slot
                    glyph: "🗑"; label: L10n.t("删除")
                    onActivated: {
                        const at = deleteAction.mapToItem(null, deleteAction.width / 2, 0)
                        viewer.model.remove(at.x, at.y)
                    }
                }
            }
        }
    }

    // The viewer's own messages, above its bottom bar.
    Rectangle {
        objectName: "viewer-snack"
        visible: viewer.model.snackText !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height - bottomBar.height - 16 - height
        width: Math.min(parent.width - 96, snack.implicitWidth + 32)
        height: snack.implicitHeight + 20
        radius: 12
        color: Qt.rgba(0.2, 0.2, 0.2, 0.92)
        Text {
            id: snack
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: viewer.model.snackText
            font.pixelSize: 15
            color: "white"
        }
    }

    Popup {
        id: picker
        objectName: "viewer-picker"
        parent: viewer
        x: 0
        y: viewer.height - height
        width: viewer.width
        modal: true
        padding: 16
        background: Rectangle { color: "#202124"; radius: 16 }
        contentItem: Flow {
            spacing: 6
            Repeater {
                model: viewer.model.pickerReactions
                delegate: Text {
                    required property string modelData
                    objectName: "viewer-picker-" + modelData
                    width: 52
                    height: 52
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    text: modelData
                    font.pixelSize: modelData.length > 2 ? 14 : 30
                    font.bold: true
                    color: "white"
                    TapHandler { onTapped: { picker.close(); viewer.model.react(parent.modelData) } }
                }
            }
        }
    }
}
