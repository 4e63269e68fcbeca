import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "从旧设备迁移": the move code pasted from the old device into
// the square, or read by the camera off the old device's QR code there, and
// its import.
Rectangle {
    id: page
    objectName: "mobile-move-in"
    required property MoveInModel model
    signal back()
    color: AppTheme.settingsBackground

    MobileAppBar { id: bar; width: parent.width; color: page.color; title: L10n.t("从旧设备迁移"); onBack: page.back() }

    Column {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; margins: 16; topMargin: 8 }
        spacing: 16
        Text {
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: L10n.t("在旧设备上点\"复制迁移码\"，粘贴到这里")
            font.pixelSize: 15 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }
        Rectangle {
            id: square
            objectName: "move-in-square"
            width: parent.width
            height: width
            radius: 16
            color: camera ? "#111214" : AppTheme.settingsCard
            clip: true
            readonly property QrScanSession scanner: page.model.scanner
            readonly property bool camera: scanner !== null && scanner.cameraOn && !page.model.busy
            readonly property bool scanning: camera && !scanner.failed
            TextArea {
                id: field
                objectName: "move-in-field"
                anchors { fill: parent; margins: 8 }
                visible: !page.model.busy && !square.camera
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.WrapAnywhere
                Accessible.name: L10n.t("迁移码")
                font.pixelSize: 15 * AppTheme.textScale
                color: AppTheme.onSurface
                background: null
                text: page.model.code
                onTextChanged: if (page.model.code !== text) page.model.code = text
            }
            Column {
                objectName: "move-in-hint"
                visible: !page.model.busy && !square.camera && field.length === 0
                anchors.centerIn: parent
                spacing: 8
                Text { anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: "📋"; font.pixelSize: 40; color: AppTheme.outline }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    textFormat: Text.PlainText
                    text: L10n.t("迁移码")
                    font.pixelSize: 15 * AppTheme.textScale
                    color: AppTheme.outline
                }
            }
            Column {
                objectName: "move-in-busy"
                visible: page.model.busy
                anchors.centerIn: parent
                spacing: 12
                BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible }
                Text {
                    textFormat: Text.PlainText
                    text: L10n.t("正在迁移…")
                    font.pixelSize: 15 * AppTheme.textScale
                    color: AppTheme.onSurfaceVariant
                }
            }
            QrScanPreview {
                id: preview
                pageName: "move-in"
                visible: square.scanning
                anchors.fill: parent
            }
            Column {
                objectName: "move-in-no-camera"
                visible: square.camera && !square.scanning
                anchors.centerIn: parent
                spacing: 8
                Text { anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: "⚠"; font.pixelSize: 40; color: "white" }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    textFormat: Text.PlainText
                    text: L10n.t("没有找到摄像头")
                    font.pixelSize: 15 * AppTheme.textScale
                    color: "white"
                }
            }
            // A tap on the camera brings the field back.
            TapHandler { enabled: square.camera; onTapped: square.scanner.close() }
        }
        FilledButton {
            objectName: "move-in-scan"
            width: parent.width
            visible: square.scanner !== null
            text: L10n.t("扫码迁移")
            enabled: !page.model.busy && !square.camera
            opacity: enabled ? 1 : 0.45
            onClicked: {
                square.scanner.showPreview(preview.videoSink)
                square.scanner.open()
            }
        }
        FilledButton {
            objectName: "move-in-paste"
            width: parent.width
            text: L10n.t("粘贴迁移码")
            enabled: !page.model.busy
            opacity: enabled ? 1 : 0.45
            onClicked: page.model.paste()
        }
        ToolButton {
            objectName: "move-in-run"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            visible: field.text.trim() !== ""
            enabled: !page.model.busy
            text: L10n.t("导入")
            Accessible.name: text
            background: Rectangle { radius: 16; color: parent.down ? AppTheme.desktopHover : "transparent" }
            contentItem: Text {
                textFormat: Text.PlainText
                text: parent.text
                font.pixelSize: 15 * AppTheme.textScale
                color: parent.enabled ? AppTheme.primary : AppTheme.outline
            }
            onClicked: page.model.run()
        }
    }
}
