import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// The phone's "加好友" page: the camera square (tap to open the camera, the
// scanner's frame or its failure, or the recognised invite), the photo
// import and the pasted link, and the result card with the greeting and
// "发送请求". The bar's button leads to the own QR code.
Rectangle {
    id: page
    objectName: "mobile-add-friend-page"
    required property MobilePages mobilePages
    required property HomeModel home
    signal back()
    property AddFriendScreenModel model: mobilePages.newAddFriendScreen(home, page)
    readonly property AddFriendPaneModel invite: model ? model.invite : null
    color: AppTheme.settingsBackground

    Connections {
        target: page.invite
        function onRequestSent() { page.back() }
    }

    MobileAppBar {
        id: bar
        width: parent.width
        title: L10n.t("加好友")
        onBack: page.back()
        actions: [
            ToolButton {
                id: myQr
                objectName: "add-friend-my-qr"
                flat: true
                text: "▦"
                font.pixelSize: 20
                contentItem: Item {
                    implicitWidth: 24
                    implicitHeight: 24
                    ThemeGlyph { anchors.centerIn: parent; text: myQr.text; pixelSize: myQr.font.pixelSize; color: AppTheme.onSurface }
                }
                background: Rectangle { radius: 18; color: myQr.down ? AppTheme.desktopHover : "transparent" }
                ToolTip.text: L10n.t("我的二维码")
                ToolTip.visible: hovered
                Accessible.name: L10n.t("我的二维码")
                // Over this page: Back comes here again.
                onClicked: page.home.open(["settings", "qr"])
            }
        ]
    }

    Flickable {
        visible: page.model !== null
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ColumnLayout {
            id: content
            x: 20
            y: 12
            width: page.width - 40
            spacing: 16

            Rectangle {
                id: square
                objectName: "add-friend-square"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(content.width, 320)
                Layout.preferredHeight: Layout.preferredWidth
                radius: 20
                clip: true
                color: page.model && page.model.cameraOn && !page.invite.resultShown ? "#111214" : AppTheme.settingsCard
                readonly property bool resultShown: page.invite ? page.invite.resultShown : false
                Accessible.role: Accessible.Button
                Accessible.name: squareText.text
                Accessible.onPressAction: square.tap()
                function tap() {
                    if (resultShown) page.model.rescan()
                    else if (!page.model.cameraOn) page.model.openCamera()
                }
                TapHandler { onTapped: square.tap() }
                readonly property bool scanning: page.model !== null && page.model.cameraOn && !page.model.scannerFailed
                                                 && !resultShown

                QrScanPreview {
                    id: preview
                    pageName: "add-friend"
                    visible: square.scanning
                    anchors.fill: parent
                    Component.onCompleted: if (page.model) page.model.showPreview(preview.videoSink)
                }
                Column {
                    visible: !square.scanning
                    anchors.centerIn: parent
                    width: parent.width - 48
                    spacing: 10
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        textFormat: Text.PlainText
                        text: square.resultShown ? "✓" : page.model && page.model.scannerFailed ? "⚠" : "📷"
                        font.pixelSize: 40
                        color: square.resultShown ? AppTheme.primary : AppTheme.onSurfaceVariant
                    }
                    Text {
                        id: squareText
                        objectName: "add-friend-square-text"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        text: square.resultShown ? L10n.t("已识别二维码")
                              : page.model && page.model.scannerFailed ? L10n.t("无法打开摄像头，请用下方粘贴链接添加")
                              : page.model && page.model.cameraOn ? "" : L10n.t("点击开启摄像头扫码")
                        font.pixelSize: 15 * AppTheme.textScale
                        color: page.model && page.model.scannerFailed && page.model.cameraOn && !square.resultShown
                               ? "white" : AppTheme.onSurface
                    }
                    Text {
                        visible: square.resultShown && !page.model.rescanBarred
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        textFormat: Text.PlainText
                        text: L10n.t("点击重新扫码")
                        font.pixelSize: 13 * AppTheme.textScale
                        color: AppTheme.onSurfaceVariant
                    }
                }
            }

            Text {
                objectName: "add-friend-hint"
                visible: page.model && page.model.cameraOn && !square.resultShown && !page.model.scannerFailed
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: L10n.t("把对方的好友二维码放进框内")
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.onSurfaceVariant
            }
            ColumnLayout {
                visible: !square.resultShown && page.invite !== null && page.invite.linkInput
                Layout.alignment: Qt.AlignHCenter
                spacing: 4
                TextButton {
                    objectName: "add-friend-image"
                    Layout.alignment: Qt.AlignHCenter
                    text: L10n.t("从相册导入二维码")
                    enabled: page.invite && !page.invite.busy
                    onClicked: page.invite.fromImage()
                }
                TextButton {
                    objectName: "add-friend-paste"
                    Layout.alignment: Qt.AlignHCenter
                    text: L10n.t("粘贴好友链接")
                    enabled: page.invite && !page.invite.busy
                    onClicked: page.invite.paste()
                }
            }

            Rectangle {
                objectName: "add-friend-result"
                visible: square.resultShown
                Layout.fillWidth: true
                implicitHeight: result.implicitHeight + 32
                radius: 16
                color: AppTheme.settingsCard
                ColumnLayout {
                    id: result
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                    spacing: 10
                    Text {
                        objectName: "add-friend-headline"
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: page.invite ? page.invite.headline : ""
                        elide: Text.ElideRight
                        font.pixelSize: 17 * AppTheme.textScale
                        font.bold: page.invite ? page.invite.headlineIsName : false
                        color: AppTheme.onSurface
                    }
                    Text {
                        objectName: "add-friend-id"
                        textFormat: Text.PlainText
                        visible: text !== ""
                        text: page.invite ? page.invite.idLine : ""
                        font.pixelSize: 13 * AppTheme.textScale
                        color: AppTheme.onSurfaceVariant
                    }
                    Text {
                        objectName: "add-friend-validity"
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: page.invite ? page.invite.validity : ""
                        wrapMode: Text.Wrap
                        font.pixelSize: 12 * AppTheme.textScale
                        color: AppTheme.onSurfaceVariant
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: L10n.t("打招呼（可选）")
                        font.pixelSize: 13 * AppTheme.textScale
                        color: AppTheme.onSurface
                    }
                    DialogField {
                        objectName: "add-friend-greeting"
                        Layout.fillWidth: true
                        placeholderText: L10n.t("跟对方说一句话")
                        placeholderTextColor: AppTheme.outline
                        maximumLength: page.invite ? page.invite.greetingMax : 0
                        text: page.invite ? page.invite.greeting : ""
                        onTextEdited: page.invite.greeting = text
                        onAccepted: focus = false
                    }
                    Button {
                        id: sendButton
                        objectName: "add-friend-send"
                        Layout.fillWidth: true
                        implicitHeight: 48
                        enabled: page.invite && !page.invite.busy
                        text: L10n.t("发送请求")
                        Accessible.name: text
                        onClicked: page.invite.send()
                        contentItem: Item {
                            Text {
                                anchors.centerIn: parent
                                visible: page.invite && !page.invite.busy
                                textFormat: Text.PlainText
                                text: sendButton.text
                                font.pixelSize: 16 * AppTheme.textScale
                                font.bold: true
                                color: AppTheme.onPrimary
                            }
                            BusyIndicator {
                                anchors.centerIn: parent
                                visible: page.invite && page.invite.busy
                                running: visible
                                width: 24
                                height: 24
                            }
                        }
                        background: Rectangle {
                            radius: 14
                            color: sendButton.down ? Qt.darker(AppTheme.primary, 1.1) : AppTheme.primary
                            opacity: sendButton.enabled ? 1 : 0.6
                        }
                    }
                    TextButton {
                        objectName: "add-friend-rescan"
                        visible: page.model && !page.model.rescanBarred
                        Layout.alignment: Qt.AlignHCenter
                        text: L10n.t("重新扫码")
                        enabled: page.invite && !page.invite.busy
                        onClicked: page.model.rescan()
                    }
                }
            }
        }
    }
}
