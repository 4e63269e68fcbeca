import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's 1:1 call page. A voice call, and a video call while it rings,
// calls out or has ended: the peer over the backdrop and the buttons of the
// phase. A video call once connecting: the main video, tapped to hide the
// controls, and the other picture in a draggable inset that swaps them.
// Every button calls the page; the page decides.
Rectangle {
    id: view
    objectName: "mobile-call-view"
    required property CallScreen screen
    property bool swapped: false
    property bool controlsHidden: false
    readonly property string phase: screen.phase
    readonly property bool live: phase === "connecting" || phase === "active" || phase === "reconnecting"
    readonly property bool videoLayout: screen.video && live
    readonly property bool local: videoLayout && screen.showLocal
    readonly property bool remote: videoLayout && screen.showRemote
    readonly property bool mainLocal: swapped && local
    readonly property bool mainVideo: mainLocal || remote
    readonly property bool hidden: controlsHidden && mainVideo
    readonly property bool ripple: !screen.hasCall || phase === "outgoing" || phase === "ringing"
                                   || phase === "connecting"
    color: "#0B0F14"

    Component.onCompleted: screen.setVideoSinks(peerVideo.videoSink, ownVideo.videoSink)
    // The phone's back key, and Escape where the window has no such key.
    Keys.onBackPressed: screen.leave()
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
        cover: true
    }
    CallVideo {
        id: ownVideo
        objectName: "call-own-video"
        parent: view.mainLocal ? mainArea : pip.pictureItem
        anchors.fill: parent
        visible: view.local
        cover: true
        mirror: view.screen.frontCamera
    }
    MouseArea {
        objectName: "call-tap"
        anchors.fill: parent
        enabled: view.mainVideo
        onClicked: view.controlsHidden = !view.controlsHidden
    }

    Item {
        id: controls
        anchors.fill: parent
        opacity: view.hidden ? 0 : 1
        enabled: !view.hidden
        Behavior on opacity { NumberAnimation { duration: 200 } }

        // Minimise on the left, add members on the right.
        Item {
            id: topBar
            anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 8; rightMargin: 8 }
            height: 56
            CallRoundButton {
                objectName: "call-minimize"
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                visible: view.screen.canMinimize
                size: 44
                glyph: "⌄"
                label: L10n.t("最小化")
                onClicked: view.screen.minimize()
            }
            CallRoundButton {
                objectName: "call-add"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                visible: view.screen.canAdd
                enabled: !view.screen.busy
                size: 44
                glyph: "＋"
                label: L10n.t("添加成员")
                onClicked: view.screen.addMembers()
            }
        }

        Column {
            id: who
            readonly property real free: Math.max(0, buttons.y - topBar.height - height)
            // Free space: two parts above the avatar, three below the lock line.
            y: topBar.height + (view.mainVideo ? 0 : 0.4 * free)
            width: parent.width
            spacing: 6
            ShadowedText {
                objectName: "call-video-name"
                visible: view.mainVideo
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, view.width - 48)
                text: view.screen.name
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
                shadowColor: Qt.rgba(0, 0, 0, 0.5)
            }
            RingingAvatar {
                visible: !view.mainVideo
                anchors.horizontalCenter: parent.horizontalCenter
                ring: view.ripple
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
                visible: !view.mainVideo
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, view.width - 48)
                text: view.screen.name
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
                visible: !view.videoLayout
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.screen.status
                active: view.ripple
            }
            ShadowedText {
                objectName: "call-video-status"
                visible: view.videoLayout
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.screen.status
                textFormat: Text.PlainText
                color: view.mainVideo ? "white" : Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 15
                shadowed: view.mainVideo
                shadowColor: Qt.rgba(0, 0, 0, 0.5)
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                Text { text: "🔒"; textFormat: Text.PlainText; font.pixelSize: 12; color: Qt.rgba(1, 1, 1, 0.7) }
                Text {
                    text: L10n.t("端到端加密")
                    textFormat: Text.PlainText
                    color: view.mainVideo ? "white" : Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 13
                }
            }
            Text {
                objectName: "call-camera-notice"
                visible: view.videoLayout && !view.screen.cameraAvailable
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.t("摄像头不可用")
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 13
            }
            Text {
                objectName: "call-microphone-notice"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                visible: view.screen.phase !== "ringing" && text !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.screen.microphoneNotice
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 13
            }
        }

        // The buttons of the phase, or of a video call, on the dark picture.
        Item {
            id: buttons
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 40 }
            height: 96

            CallRoundButton {
                objectName: "call-hangup"
                visible: !view.screen.hasCall || view.phase === "outgoing"
                anchors.centerIn: parent
                size: 68
                showCaption: true
                tint: "#E5484D"
                glyph: "📞"
                label: L10n.t("挂断")
                enabled: !view.screen.busy
                onClicked: view.screen.hangup()
            }
            Row {
                visible: view.phase === "ringing"
                anchors.centerIn: parent
                spacing: 110
                CallRoundButton {
                    objectName: "call-decline"
                    size: 68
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
                        size: 68
                        showCaption: true
                        tint: "#2FB457"
                        glyph: view.screen.video ? "🎥" : "📞"
                        label: L10n.t("接听")
                        enabled: !view.screen.busy
                        onClicked: view.screen.accept()
                    }
                }
            }
            // Voice: mute, hang up, the speaker; video: camera, speaker, mute, hang up.
            Row {
                id: liveRow
                visible: view.live
                anchors.fill: parent
                readonly property real share: width / (view.videoLayout ? 4 : 3)
                Item {
                    visible: view.videoLayout
                    width: liveRow.share
                    height: parent.height
                    CallRoundButton {
                        objectName: "call-camera"
                        anchors.horizontalCenter: parent.horizontalCenter
                        size: 68
                        showCaption: true
                        glyph: view.screen.cameraOn ? "🎥" : "🚫"
                        label: L10n.t("摄像头")
                        activeLook: view.screen.cameraOn
                        enabled: view.screen.cameraAvailable
                        onClicked: view.screen.setCamera(!view.screen.cameraOn)
                    }
                }
                Item {
                    id: videoSpeakerSlot
                    visible: view.videoLayout
                    width: liveRow.share
                    height: parent.height
                }
                Item {
                    width: liveRow.share
                    height: parent.height
                    CallRoundButton {
                        objectName: "call-mute"
                        anchors.horizontalCenter: parent.horizontalCenter
                        size: 68
                        showCaption: true
                        glyph: view.screen.muted ? "🔇" : "🎤"
                        label: L10n.t("静音")
                        activeLook: view.screen.muted
                        onClicked: view.screen.setMuted(!view.screen.muted)
                    }
                }
                Item {
                    width: liveRow.share
                    height: parent.height
                    CallRoundButton {
                        objectName: "call-bar-hangup"
                        anchors.horizontalCenter: parent.horizontalCenter
                        size: 68
                        showCaption: true
                        tint: "#E5484D"
                        glyph: "📞"
                        label: L10n.t("挂断")
                        enabled: !view.screen.busy
                        onClicked: view.screen.hangup()
                    }
                }
                Item {
                    id: voiceSpeakerSlot
                    visible: !view.videoLayout
                    width: liveRow.share
                    height: parent.height
                }
            }
            // One button, in the slot of the layout.
            CallSpeakerButton {
                parent: view.videoLayout ? videoSpeakerSlot : voiceSpeakerSlot
                anchors.horizontalCenter: parent.horizontalCenter
                model: view.screen.speakerButton
            }
        }
    }

    CameraFlipChip {
        objectName: "call-flip"
        visible: view.mainLocal && !view.hidden
        anchors { left: parent.left; leftMargin: 20 }
        y: 62
        large: true
        active: view.screen.cameraAvailable
        onClicked: view.screen.switchCamera()
    }

    DraggablePip {
        id: pip
        anchors.fill: parent
        visible: view.local
        pictureSize: Qt.size(100, 140)
        margin: 12
        minTop: 8
        initialTop: 62
        tip: L10n.t("切换大小画面")
        onTapped: view.swapped = !view.swapped
        SidAvatar {
            anchors.centerIn: parent
            visible: view.mainLocal && !view.remote
            avatarRadius: 28
            seed: view.screen.avatar.seed
            label: view.screen.avatar.label
        }
        CameraFlipChip {
            objectName: "call-pip-flip"
            visible: !view.mainLocal && !view.hidden
            anchors { left: parent.left; leftMargin: 6; top: parent.top; topMargin: 6 }
            z: 3
            active: view.screen.cameraAvailable
            onClicked: view.screen.switchCamera()
        }
    }
}
