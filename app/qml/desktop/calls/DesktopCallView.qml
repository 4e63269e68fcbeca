import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The whole window during a 1:1 call: a top bar, the peer (or a video) in
// the middle, the buttons of the phase at the bottom and the own camera in
// a picture that can be swapped with the main one. Every button calls the
// page; the page decides.
Rectangle {
    id: view
    objectName: "desktop-call-view"
    required property CallScreen screen
    property bool swapped: false
    readonly property bool local: screen.showLocal
    readonly property bool remote: screen.showRemote
    readonly property bool mainLocal: swapped && local
    readonly property bool mainVideo: mainLocal || remote
    readonly property string phase: screen.phase
    readonly property bool live: phase === "connecting" || phase === "active" || phase === "reconnecting"
    color: "#0B0F14"

    Component.onCompleted: screen.setVideoSinks(peerVideo.videoSink, ownVideo.videoSink)
    Keys.onEscapePressed: screen.leave()

    CallBackdrop {
        anchors.fill: parent
        visible: !view.mainVideo
    }
    Item {
        id: mainArea
        anchors.fill: parent
    }
    CallVideo {
        id: peerVideo
        objectName: "call-peer-video"
        parent: view.mainLocal ? pip.pictureItem : mainArea
        anchors.fill: parent
        visible: view.remote
        cover: view.mainLocal
    }
    CallVideo {
        id: ownVideo
        objectName: "call-own-video"
        parent: view.mainLocal ? mainArea : pip.pictureItem
        anchors.fill: parent
        visible: view.local
        cover: !view.mainLocal
        mirror: view.screen.frontCamera
    }

    // The bar over the top: who and how while a video fills the window,
    // else the encryption note; then add members and minimise.
    Item {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 20; rightMargin: 16 }
        height: 64
        Column {
            anchors.verticalCenter: parent.verticalCenter
            visible: view.mainVideo
            ShadowedText {
                text: view.screen.name
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 16
                font.bold: true
                shadowColor: Qt.rgba(0, 0, 0, 0.5)
            }
            ShadowedText {
                objectName: "call-top-status"
                text: view.screen.status
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.85)
                font.pixelSize: 13
                shadowColor: Qt.rgba(0, 0, 0, 0.5)
            }
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            visible: !view.mainVideo
            spacing: 6
            Text { text: "🔒"; textFormat: Text.PlainText; font.pixelSize: 12; color: Qt.rgba(1, 1, 1, 0.7) }
            Text {
                text: L10n.t("端到端加密")
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 13
            }
        }
        Row {
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: 8
            CallRoundButton {
                objectName: "call-add"
                visible: view.screen.canAdd && !view.screen.busy
                size: 38
                glyph: "＋"
                label: L10n.t("添加成员")
                onClicked: view.screen.addMembers()
            }
            CallRoundButton {
                objectName: "call-minimize"
                visible: view.screen.canMinimize
                size: 38
                glyph: "–"
                label: L10n.t("最小化")
                onClicked: view.screen.minimize()
            }
        }
    }

    // The peer in the middle while no video fills the window.
    Flickable {
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: controls.top }
        visible: !view.mainVideo
        contentHeight: who.height
        clip: true
        Column {
            id: who
            y: Math.max(0, (parent.height - height) / 2)
            width: parent.width
            spacing: 4
            RingingAvatar {
                anchors.horizontalCenter: parent.horizontalCenter
                ring: view.screen.ringing
                ChatAvatar {
                    objectName: "call-peer-avatar"
                    anchors.fill: parent
                    avatarRadius: 56
                    seed: view.screen.avatar.seed
                    label: view.screen.avatar.label
                    picked: view.screen.avatar.picked
                    picture: view.screen.avatar.picture
                }
            }
            Text {
                objectName: "call-peer-name"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, view.width - 80)
                text: view.screen.name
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
                text: view.screen.status
                active: view.screen.ringing
            }
            Text {
                objectName: "call-camera-notice"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                visible: view.screen.video && view.phase !== "ringing" && !view.screen.cameraAvailable
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 12
                text: L10n.t("你的摄像头不可用，对方看不到你的画面")
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 13
            }
            Text {
                objectName: "call-microphone-notice"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                visible: view.phase !== "ringing" && text !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 12
                text: view.screen.microphoneNotice
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 13
            }
            Button {
                objectName: "call-camera-settings"
                visible: view.screen.video && view.phase !== "ringing" && !view.screen.cameraAvailable
                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                text: L10n.t("打开摄像头权限设置")
                Accessible.name: text
                onClicked: Qt.openUrlExternally("ms-settings:privacy-webcam")
            }
        }
    }

    // The buttons of the phase, 32 px above the bottom edge.
    Item {
        id: controls
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 32 }
        height: Math.max(56, bar.implicitHeight, incoming.implicitHeight)

        CallRoundButton {
            objectName: "call-hangup"
            visible: view.phase === "outgoing"
            anchors.centerIn: parent
            wide: true
            tint: "#E5484D"
            glyph: "📞"
            label: L10n.t("挂断")
            enabled: !view.screen.busy
            onClicked: view.screen.hangup()
        }
        Row {
            id: incoming
            visible: view.phase === "ringing"
            anchors.centerIn: parent
            spacing: 72
            CallRoundButton {
                objectName: "call-decline"
                size: 60
                showCaption: true
                tint: "#E5484D"
                glyph: "📞"
                label: L10n.t("拒绝")
                enabled: !view.screen.busy
                onClicked: view.screen.decline()
            }
            PulsingCallButton {
                CallRoundButton {
                    objectName: "call-accept"
                    size: 60
                    showCaption: true
                    tint: "#2FB457"
                    glyph: view.screen.video ? "🎥" : "📞"
                    label: L10n.t("接听")
                    enabled: !view.screen.busy
                    onClicked: view.screen.accept()
                }
            }
        }
        CallControlBar {
            id: bar
            visible: view.live
            anchors.centerIn: parent
            CallRoundButton {
                objectName: "call-mute"
                glyph: view.screen.muted ? "🔇" : "🎤"
                label: L10n.t("静音")
                activeLook: view.screen.muted
                onClicked: view.screen.setMuted(!view.screen.muted)
            }
            CallRoundButton {
                objectName: "call-camera"
                visible: view.screen.video
                glyph: view.screen.cameraOn ? "🎥" : "🚫"
                label: L10n.t("摄像头")
                activeLook: !view.screen.cameraOn
                enabled: view.screen.cameraAvailable
                onClicked: view.screen.setCamera(!view.screen.cameraOn)
            }
            CallRoundButton {
                objectName: "call-flip"
                visible: view.screen.video && view.screen.cameraAvailable
                glyph: "⟲"
                label: L10n.t("切换")
                enabled: view.screen.cameraAvailable && view.screen.cameraOn
                onClicked: view.screen.switchCamera()
            }
            CallRoundButton {
                objectName: "call-bar-hangup"
                wide: true
                tint: "#E5484D"
                glyph: "📞"
                label: L10n.t("挂断")
                enabled: !view.screen.busy
                onClicked: view.screen.hangup()
            }
        }
    }

    DraggablePip {
        id: pip
        anchors.fill: parent
        visible: view.local
        pictureSize: Qt.size(240, 135)
        margin: 24
        minTop: topBar.height + 12
        initialTop: height - 120 - 135
        tip: L10n.t("切换大小画面")
        onTapped: view.swapped = !view.swapped
        SidAvatar {
            anchors.centerIn: parent
            visible: view.mainLocal && !view.remote
            avatarRadius: 32
            seed: view.screen.avatar.seed
            label: view.screen.avatar.label
        }
    }
}
