import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's group or room call page. While it rings: the inviter over the
// backdrop with decline and accept. An active video call of two: the other
// over the whole page and the own picture in a draggable inset that swaps
// them; a tap hides the controls. Otherwise the top bar, a square tile per
// person (the own one first; two pictures for a video call of two) and the
// buttons. Every button calls the page; the page decides.
Rectangle {
    id: view
    objectName: "mobile-group-call-view"
    required property GroupCallScreen screen
    property bool swapped: false
    property bool controlsHidden: false
    readonly property string phase: screen.phase
    readonly property bool ringing: phase === "ringing"
    readonly property bool active: phase === "active"
    readonly property bool live: phase === "joining" || active
    readonly property bool full: screen.fullScreen
    readonly property bool twoParty: screen.twoUp
    // Over a picture or the backdrop: white on dark; else the theme's colours.
    readonly property bool onDark: ringing || full
    readonly property bool hidden: controlsHidden && (full || (screen.video && active))
    readonly property bool canFlip: screen.video && screen.cameraOn && active
    readonly property color ink: onDark ? "white" : AppTheme.onSurface
    color: full ? "black" : ringing ? "#0B0F14" : AppTheme.surface

    Keys.onBackPressed: screen.leave()
    Keys.onEscapePressed: screen.leave()

    // The buttons' grounds: white ones over a picture, the theme's surface
    // otherwise; the top bar's translucent dark over a picture.
    function ground(highlighted) {
        return onDark ? "transparent" : highlighted ? AppTheme.onSurface : AppTheme.surfaceContainerHigh
    }
    function glyphInk(highlighted) { return highlighted && !onDark ? AppTheme.surface : ink }
    readonly property color topGround: onDark ? Qt.rgba(0, 0, 0, 0.32) : AppTheme.surfaceContainerHigh

    CallBackdrop {
        anchors.fill: parent
        visible: view.ringing
    }

    // The whole page takes the tap that hides the controls of a video call.
    MouseArea {
        objectName: "group-call-tap"
        anchors.fill: parent
        enabled: view.full || (view.screen.video && view.active)
        onClicked: view.controlsHidden = !view.controlsHidden
    }

    Item {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 8; rightMargin: 8 }
        height: 56
        z: 4
        visible: view.screen.hasCall
        opacity: view.hidden ? 0 : 1
        enabled: !view.hidden
        Behavior on opacity { NumberAnimation { duration: 200 } }
        CallRoundButton {
            objectName: "group-call-minimize"
            size: 44
            ink: view.ink
            tint: view.topGround
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            visible: view.live
            glyph: "⌄"
            label: L10n.t("最小化")
            onClicked: view.screen.minimize()
        }
        ShadowedText {
            objectName: "group-call-title"
            anchors { left: parent.left; right: parent.right; leftMargin: 56; rightMargin: 56; verticalCenter: parent.verticalCenter }
            text: view.screen.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            color: view.ink
            font.pixelSize: 17
            font.bold: true
            elide: Text.ElideRight
            shadowed: view.onDark
            shadowColor: Qt.rgba(0, 0, 0, 0.5)
        }
        CallRoundButton {
            size: 44
            ink: view.ink
            tint: view.topGround
            objectName: view.screen.hasInvites ? "group-call-members-button" : "group-call-add"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            visible: view.active
            glyph: view.screen.hasInvites ? "👥" : "＋"
            label: view.screen.hasInvites ? L10n.t("通话成员") : L10n.t("添加成员")
            onClicked: view.screen.hasInvites ? view.screen.openMembers() : view.screen.addMembers()
        }
    }

    // Who invites, while it rings.
    Column {
        anchors.centerIn: parent
        visible: view.ringing
        width: parent.width - 48
        spacing: 6
        RingingAvatar {
            anchors.horizontalCenter: parent.horizontalCenter
            ring: true
            SidAvatar {
                objectName: "group-call-inviter"
                anchors.fill: parent
                avatarRadius: 56
                seed: view.screen.inviterSid
                label: view.screen.inviterName
            }
        }
        Text {
            objectName: "group-call-place"
            width: parent.width
            text: view.screen.place
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 26
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        CallStatusChip {
            anchors.horizontalCenter: parent.horizontalCenter
            text: view.screen.inviterName + " · " + (view.screen.video ? L10n.t("视频来电") : L10n.t("语音来电"))
            active: true
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            Text { text: "🔒"; textFormat: Text.PlainText; font.pixelSize: 12; color: Qt.rgba(1, 1, 1, 0.7) }
            Text {
                text: L10n.t("端到端加密")
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 13
            }
        }
    }

    Text {
        objectName: "group-call-connecting"
        anchors.centerIn: parent
        visible: !view.screen.hasCall
        text: L10n.t("正在连接…")
        textFormat: Text.PlainText
        color: view.ink
        font.pixelSize: 16
    }

    // A picture per person: two for a video call of two, else the grid.
    Item {
        id: area
        objectName: "group-call-grid"
        anchors.fill: parent
        anchors.topMargin: view.full ? 0 : topBar.y + topBar.height
        anchors.bottomMargin: view.full ? 0 : buttons.height + buttons.anchors.bottomMargin
        visible: view.screen.hasCall && !view.ringing
        readonly property int count: tiles.count
        readonly property int columns: CallLayoutKit.squareColumns(count)
        readonly property real cell: width / columns
        // Where the inset starts, and how high it may go.
        readonly property real pipTop: view.full ? 62 : 12
        readonly property real pipMinTop: view.full ? 8 : 12

        DraggablePip {
            id: pip
            anchors.fill: parent
            z: 2
            visible: view.twoParty
            pictureSize: Qt.size(110, 150)
            initialTop: area.pipTop
            minTop: area.pipMinTop
            margin: 12
            tip: L10n.t("切换大小画面")
            onTapped: view.swapped = !view.swapped
        }

        Repeater {
            id: tiles
            model: view.screen.tiles
            delegate: GroupCallTile {
                id: tile
                required property int index
                readonly property bool own: index === 0
                readonly property bool small: view.twoParty && own !== view.swapped
                readonly property bool big: view.twoParty && !small
                screen: view.screen
                z: small ? 3 : 0
                // The grid's columns run right to left in a mirrored layout.
                x: small ? pip.pictureItem.x : big ? 0
                         : LayoutMirroring.enabled ? area.width - (index % area.columns + 1) * area.cell
                                                   : (index % area.columns) * area.cell
                y: small ? pip.pictureItem.y : big ? 0 : Math.floor(index / area.columns) * area.cell
                width: small ? pip.pictureItem.width : big ? area.width : area.cell
                height: small ? pip.pictureItem.height : big ? area.height : area.cell
                radius: small ? 12 : 0
                color: AppTheme.surfaceContainerHighest
                avatarRadius: 28
                labelShown: !view.hidden && !(big && view.full)
                CameraFlipChip {
                    objectName: "group-call-flip"
                    visible: tile.own && view.canFlip && !view.hidden && !(view.twoParty && view.swapped)
                    onClicked: view.screen.switchCamera()
                }
            }
        }

        CameraFlipChip {
            objectName: "group-call-flip-large"
            visible: view.twoParty && view.swapped && view.canFlip && !view.hidden
            z: 4
            anchors { left: parent.left; leftMargin: 20 }
            y: area.pipTop
            large: true
            onClicked: view.screen.switchCamera()
        }
    }

    // What the others cannot see or hear of us.
    Column {
        visible: view.live && !view.hidden
        anchors { horizontalCenter: parent.horizontalCenter; top: topBar.bottom; topMargin: 36 }
        z: 4
        spacing: 4
        ShadowedText {
            objectName: "group-call-camera-notice"
            visible: view.screen.video && !view.screen.cameraAvailable
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.t("摄像头不可用")
            color: "white"
            font.pixelSize: 13
        }
        ShadowedText {
            objectName: "group-call-microphone-notice"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            visible: text !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            text: view.screen.microphoneNotice
            color: "white"
            font.pixelSize: 13
        }
    }

    ShadowedText {
        objectName: "group-call-other"
        visible: view.full && !view.hidden
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; leftMargin: 24; rightMargin: 24 }
        z: 4
        text: view.screen.otherName
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        color: "white"
        font.pixelSize: 20
        font.bold: true
        elide: Text.ElideRight
        shadowColor: Qt.rgba(0, 0, 0, 0.5)
    }

    // The buttons of the phase; an empty band once the call ended.
    Item {
        id: buttons
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 28 }
        height: 100
        z: 4
        visible: view.screen.hasCall
        opacity: view.hidden ? 0 : 1
        enabled: !view.hidden
        Behavior on opacity { NumberAnimation { duration: 200 } }

        Row {
            visible: view.ringing
            anchors.centerIn: parent
            spacing: 110
            CallRoundButton {
                objectName: "group-call-decline"
                showCaption: true
                size: 68
                tint: "#E5484D"
                glyph: "📞"
                label: L10n.t("拒接")
                onClicked: view.screen.decline()
            }
            PulsingCallButton {
                CallRoundButton {
                    objectName: "group-call-accept"
                    showCaption: true
                    size: 68
                    tint: "#2FB457"
                    glyph: view.screen.video ? "🎥" : "📞"
                    label: L10n.t("接听")
                    onClicked: view.screen.accept()
                }
            }
        }
        // Voice: mute, hang up, the speaker; video: camera, speaker, mute, hang up.
        Row {
            id: liveRow
            visible: view.live
            anchors.fill: parent
            readonly property real share: width / (view.screen.video ? 4 : 3)
            Item {
                visible: view.screen.video
                width: liveRow.share
                height: parent.height
                CallRoundButton {
                    showCaption: true
                    size: 64
                    captionInk: view.ink
                    objectName: "group-call-camera"
                    anchors.horizontalCenter: parent.horizontalCenter
                    glyph: view.screen.cameraOn ? "🎥" : "🚫"
                    label: L10n.t("摄像头")
                    activeLook: view.screen.cameraOn
                    ink: view.glyphInk(activeLook)
                    tint: view.ground(activeLook)
                    enabled: view.active && view.screen.cameraAvailable
                    onClicked: view.screen.setCamera(!view.screen.cameraOn)
                }
            }
            Item {
                id: videoSpeakerSlot
                visible: view.screen.video
                width: liveRow.share
                height: parent.height
            }
            Item {
                width: liveRow.share
                height: parent.height
                CallRoundButton {
                    showCaption: true
                    size: 64
                    captionInk: view.ink
                    objectName: "group-call-mute"
                    anchors.horizontalCenter: parent.horizontalCenter
                    glyph: view.screen.muted ? "🔇" : "🎤"
                    label: L10n.t("静音")
                    activeLook: view.screen.muted
                    ink: view.glyphInk(activeLook)
                    tint: view.ground(activeLook)
                    enabled: view.active
                    onClicked: view.screen.setMuted(!view.screen.muted)
                }
            }
            Item {
                width: liveRow.share
                height: parent.height
                CallRoundButton {
                    showCaption: true
                    size: 64
                    captionInk: view.ink
                    objectName: "group-call-hangup"
                    anchors.horizontalCenter: parent.horizontalCenter
                    tint: "#E5484D"
                    ink: "white"
                    glyph: "📞"
                    label: L10n.t("挂断")
                    onClicked: view.screen.hangup()
                }
            }
            Item {
                id: voiceSpeakerSlot
                visible: !view.screen.video
                width: liveRow.share
                height: parent.height
            }
        }
        CallSpeakerButton {
            visible: view.live
            parent: view.screen.video ? videoSpeakerSlot : voiceSpeakerSlot
            anchors.horizontalCenter: parent.horizontalCenter
            model: view.screen.speakerButton
            size: 64
            ink: view.ink
            tint: view.ground(false)
        }
    }

    Loader {
        anchors.fill: parent
        z: 6
        active: !!view.screen.members
        onActiveChanged: if (!active) view.forceActiveFocus()
        sourceComponent: MobileGroupCallMembersSheet {
            screen: view.screen
            members: view.screen.members
        }
    }
}
