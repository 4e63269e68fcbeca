import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The old device's side of a move: the move code as a QR code while it is
// valid, its countdown and copy, and the steps on the new device.
PanePage {
    id: page
    objectName: "move-out-page"
    required property StackView pane
    property MoveOutFlow flow: pane.desktopPages.newMoveOut(page)
    readonly property string phase: flow ? flow.phase : ""
    title: L10n.t("迁移到新设备")
    canGoBack: StackView.index > 0
    onBack: pane.pop()

    Column {
        objectName: "move-out-done"
        visible: page.phase === "done"
        width: parent.width
        topPadding: 48
        spacing: 12
        Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: "✔"; font.pixelSize: 72; color: AppTheme.primary }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.t("迁移完成")
            font.pixelSize: 20 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.t("这台设备上的这些账号已下线")
            color: AppTheme.outline
            font.pixelSize: 14 * AppTheme.textScale
        }
    }
    Column {
        objectName: "move-out-failed"
        visible: page.phase === "failed"
        width: parent.width
        topPadding: 48
        spacing: 16
        Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: "⚠"; font.pixelSize: 56; color: AppTheme.error }
        Text {
            textFormat: Text.PlainText
            width: parent.width - 40
            x: 20
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.flow ? page.flow.failureText : ""
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.onSurface
        }
        ConfirmButton {
            objectName: "move-out-retry"
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.t("重试")
            onClicked: page.flow.regenerate()
        }
    }
    Column {
        objectName: "move-out-code"
        visible: page.phase === "preparing" || page.phase === "waiting" || page.phase === "expired"
        width: parent.width
        spacing: 12
        Item {
            width: parent.width
            height: 248
            Rectangle {
                anchors.centerIn: parent
                width: 248; height: 248; radius: 14
                color: "white"
                Item {
                    anchors.centerIn: parent
                    width: 220; height: 220
                    BlurredQrCode {
                        objectName: "move-out-qr"
                        anchors.fill: parent
                        visible: text !== ""
                        text: page.flow ? page.flow.code : ""
                        sigma: page.flow && page.flow.sharp ? 0 : 8
                    }
                    BusyIndicator { anchors.centerIn: parent; running: visible; visible: page.phase === "preparing" }
                    ConfirmButton {
                        objectName: "move-out-refresh"
                        anchors.centerIn: parent
                        visible: page.phase === "expired"
                        text: "⟳ " + L10n.t("刷新")
                        onClicked: page.flow.regenerate()
                    }
                }
            }
        }
        Text {
            objectName: "move-out-caption"
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.flow ? page.flow.caption : ""
            font.pixelSize: 15 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        Text {
            textFormat: Text.PlainText
            visible: page.phase === "waiting"
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.t("等待新设备扫码…")
            font.pixelSize: 13.5 * AppTheme.textScale
            color: AppTheme.outline
        }
        TextButton {
            objectName: "move-out-copy"
            visible: page.phase === "waiting"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "📋 " + L10n.t("复制迁移码（新设备没有摄像头时用）")
            onClicked: page.flow.copyCode()
        }
        Repeater {
            model: [
                L10n.t("在新设备上导入同一组助记词"),
                L10n.t("打开 设置 → 迁移账号和联系人 → 从旧设备迁移"),
                L10n.t("扫描上面的二维码，二维码 5 分钟内有效"),
                L10n.t("迁移完成后，这台设备上的这些账号会自动下线"),
            ]
            delegate: Text {
                required property int index
                required property string modelData
                textFormat: Text.PlainText
                x: 20
                width: parent.width - 40
                text: (index + 1) + ".  " + modelData
                wrapMode: Text.Wrap
                font.pixelSize: 13.5 * AppTheme.textScale
                color: AppTheme.outline
            }
        }
    }
}
