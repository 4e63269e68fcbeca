import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The whole window during a group or room call: the title bar, the
// invitation while it rings or else a tile per person (the own one first),
// and the buttons of the phase. Every button calls the page; the page
// decides.
Rectangle {
    id: view
    objectName: "desktop-group-call-view"
    required property GroupCallScreen screen
    readonly property string phase: screen.phase
    readonly property bool ringing: phase === "ringing"
    readonly property bool active: phase === "active"
    readonly property bool live: phase === "joining" || active
    color: "#0B0F14"

    Keys.onEscapePressed: screen.leave()

    CallBackdrop {
        anchors.fill: parent
        visible: view.ringing
    }

    // The title, then the members, add members and minimise.
    Item {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 20; rightMargin: 16 }
        height: 64
        Text {
            objectName: "group-call-title"
            anchors { left: parent.left; right: topButtons.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            text: view.screen.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 16
            font.bold: true
            elide: Text.ElideRight
        }
        Row {
            id: topButtons
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: 8
            CallRoundButton {
                objectName: "group-call-members-button"
                visible: view.active && view.screen.hasInvites
                size: 38
                glyph: "👥"
                label: L10n.t("通话成员")
                onClicked: view.screen.openMembers()
            }
            CallRoundButton {
                objectName: "group-call-add"
                visible: view.active
                size: 38
                glyph: "＋"
                label: L10n.t("添加成员")
                onClicked: view.screen.addMembers()
            }
            CallRoundButton {
                objectName: "group-call-minimize"
                visible: view.live
                size: 38
                glyph: "–"
                label: L10n.t("最小化")
                onClicked: view.screen.minimize()
            }
        }
    }

    Item {
        id: middle
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: controls.top; bottomMargin: 16 }

        // Who invites, while it rings.
        Column {
            anchors.centerIn: parent
            visible: view.ringing
            spacing: 4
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
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, view.width - 80)
                text: view.screen.place
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 24
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Item { width: 1; height: 8 }
            CallStatusChip {
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.screen.inviterName + " · " + (view.screen.video ? L10n.t("视频来电") : L10n.t("语音来电"))
                active: true
            }
        }

        // What the others cannot see or hear of us, over the tiles' foot.
        Column {
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
            z: 1
            visible: view.live
            spacing: 4
            Text {
                objectName: "group-call-camera-notice"
                visible: view.screen.video && !view.screen.cameraAvailable
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.t("你的摄像头不可用，对方看不到你的画面")
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 13
            }
            Text {
                objectName: "group-call-microphone-notice"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                visible: text !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.screen.microphoneNotice
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 13
            }
        }

        // The tiles: in a video call of two the other fills the area under
        // the own picture; otherwise rows of 16:9 tiles, centred.
        Item {
            id: grid
            objectName: "group-call-grid"
            anchors.fill: parent
            visible: view.screen.hasCall && !view.ringing
            readonly property int count: tiles.count
            readonly property var cells: CallLayoutKit.grid(count, Qt.size(width, height))
            readonly property real blockHeight: cells.rows * cells.tileHeight + Math.max(0, cells.rows - 1) * 10

            Repeater {
                id: tiles
                model: view.screen.tiles
                delegate: GroupCallTile {
                    id: tile
                    required property int index
                    screen: view.screen
                    readonly property int column: index % grid.cells.columns
                    readonly property int row: Math.floor(index / grid.cells.columns)
                    readonly property int inRow: Math.min(grid.cells.columns, grid.count - row * grid.cells.columns)
                    readonly property bool overlay: view.screen.twoUp && index === 0
                    readonly property bool fill: view.screen.twoUp && index === 1
                    z: overlay ? 1 : 0
                    width: overlay ? 240 : fill ? grid.width : grid.cells.tileWidth
                    height: overlay ? 135 : fill ? grid.height : grid.cells.tileHeight
                    radius: fill ? 0 : 10
                    x: overlay ? grid.width - 24 - 240
                     : fill ? 0
                     : (grid.width - inRow * grid.cells.tileWidth - (inRow - 1) * 10) / 2 + column * (grid.cells.tileWidth + 10)
                    y: overlay ? 12
                     : fill ? 0
                     : (grid.height - grid.blockHeight) / 2 + row * (grid.cells.tileHeight + 10)
                }
            }
        }
    }

    // The buttons of the phase, 32 px above the bottom edge.
    Item {
        id: controls
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 32 }
        height: Math.max(56, bar.implicitHeight, incoming.implicitHeight)

        Row {
            id: incoming
            visible: view.ringing
            anchors.centerIn: parent
            spacing: 72
            CallRoundButton {
                objectName: "group-call-decline"
                size: 60
                showCaption: true
                tint: "#E5484D"
                glyph: "📞"
                label: L10n.t("拒绝")
                onClicked: view.screen.decline()
            }
            PulsingCallButton {
                CallRoundButton {
                    objectName: "group-call-accept"
                    size: 60
                    showCaption: true
                    tint: "#2FB457"
                    glyph: view.screen.video ? "🎥" : "📞"
                    label: L10n.t("接听")
                    onClicked: view.screen.accept()
                }
            }
        }
        CallControlBar {
            id: bar
            visible: view.live
            anchors.centerIn: parent
            CallRoundButton {
                objectName: "group-call-mute"
                glyph: view.screen.muted ? "🔇" : "🎤"
                label: L10n.t("静音")
                activeLook: view.screen.muted
                enabled: view.active
                onClicked: view.screen.setMuted(!view.screen.muted)
            }
            CallRoundButton {
                objectName: "group-call-camera"
                visible: view.screen.video
                glyph: view.screen.cameraOn ? "🎥" : "🚫"
                label: L10n.t("摄像头")
                activeLook: !view.screen.cameraOn
                enabled: view.active && view.screen.cameraAvailable
                onClicked: view.screen.setCamera(!view.screen.cameraOn)
            }
            CallRoundButton {
                objectName: "group-call-flip"
                visible: view.screen.video && view.screen.cameraAvailable
                glyph: "⟲"
                label: L10n.t("切换")
                enabled: view.active && view.screen.cameraOn
                onClicked: view.screen.switchCamera()
            }
            CallRoundButton {
                objectName: "group-call-hangup"
                wide: true
                tint: "#E5484D"
                glyph: "📞"
                label: L10n.t("挂断")
                onClicked: view.screen.hangup()
            }
        }
    }

    Loader {
        anchors.fill: parent
        z: 2
        active: !!view.screen.members
        // The page takes the keys back from a closed sheet.
        onActiveChanged: if (!active) view.forceActiveFocus()
        sourceComponent: GroupCallMembersSheet {
            screen: view.screen
            members: view.screen.members
        }
    }
}
