import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "迁移到新设备": the move code as a QR code while it is valid,
// its countdown and copy, and the steps on the new device; once the new
// device took the accounts over, "迁移完成".
Rectangle {
    id: page
    objectName: "mobile-move-out"
    required property MoveOutFlow flow
    readonly property string phase: flow.phase
    readonly property bool codeShown: flow.code !== "" && ["preparing", "waiting", "expired"].includes(phase)
    signal back()
    color: AppTheme.settingsBackground

    MobileAppBar { id: bar; width: parent.width; color: page.color; title: L10n.t("迁移到新设备"); onBack: page.back() }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        clip: true
        contentHeight: content.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: content
            x: 16
            width: parent.width - 32
            spacing: 14

            Item { visible: page.codeShown; width: 1; height: 8 }
            Rectangle {
                objectName: "move-out-code"
                visible: page.codeShown
                anchors.horizontalCenter: parent.horizontalCenter
                width: 272; height: 272; radius: 16
                color: "white"
                Item {
                    anchors.centerIn: parent
                    width: 240; height: 240
                    BlurredQrCode {
                        objectName: "move-out-qr"
                        anchors.fill: parent
                        text: page.flow.code
                        sigma: page.flow.sharp ? 0 : 8
                    }
                    BusyIndicator { anchors.centerIn: parent; running: visible; visible: page.phase === "preparing" }
                    Button {
                        objectName: "move-out-refresh"
                        anchors.centerIn: parent
                        visible: page.phase === "expired"
                        width: 88; height: 88
                        text: L10n.t("刷新")
                        Accessible.name: text
                        onClicked: page.flow.regenerate()
                        background: Rectangle { radius: 44; color: parent.down ? Qt.darker(AppTheme.primary, 1.1) : AppTheme.primary }
                        contentItem: Column {
                            spacing: 2
                            Item { width: 1; height: 14 }
                            Text { anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: "⟳"; font.pixelSize: 28; color: AppTheme.onPrimary }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                textFormat: Text.PlainText
                                text: L10n.t("刷新")
                                font.pixelSize: 13 * AppTheme.textScale
                                color: AppTheme.onPrimary
                            }
                        }
                    }
                }
            }
            Text {
                objectName: "move-out-caption"
                visible: page.codeShown
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: page.flow.caption
                font.pixelSize: 16 * AppTheme.textScale
                font.bold: page.phase !== "preparing"
                color: AppTheme.onSurface
            }
            Row {
                visible: page.codeShown && page.phase === "waiting"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                BusyIndicator { anchors.verticalCenter: parent.verticalCenter; width: 18; height: 18; running: parent.visible }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: L10n.t("等待新设备扫码…")
                    font.pixelSize: 14 * AppTheme.textScale
                    color: AppTheme.outline
                }
            }
            ToolButton {
                objectName: "move-out-copy"
                visible: page.codeShown && page.phase === "waiting"
                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                text: L10n.t("复制迁移码（新设备没有摄像头时用）")
                Accessible.name: text
                background: Rectangle { radius: 16; color: parent.down ? AppTheme.desktopHover : "transparent" }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: parent.text
                    font.pixelSize: 14 * AppTheme.textScale
                    color: AppTheme.primary
                }
                onClicked: page.flow.copyCode()
            }
            Rectangle {
                objectName: "move-out-steps"
                visible: page.codeShown
                width: parent.width
                height: steps.implicitHeight + 24
                radius: 12
                color: AppTheme.settingsCard
                Column {
                    id: steps
                    x: 14
                    y: 12
                    width: parent.width - 28
                    spacing: 8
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
                            width: steps.width
                            textFormat: Text.PlainText
                            text: (index + 1) + ".  " + modelData
                            wrapMode: Text.Wrap
                            font.pixelSize: 14 * AppTheme.textScale
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                }
            }

            Item {
                visible: !page.codeShown
                width: parent.width
                height: 360
                Column {
                    objectName: "move-out-done"
                    visible: page.phase === "done"
                    anchors.centerIn: parent
                    width: parent.width
                    spacing: 12
                    Text { anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: "✔"; font.pixelSize: 72; color: AppTheme.primary }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        textFormat: Text.PlainText
                        text: L10n.t("迁移完成")
                        font.pixelSize: 20 * AppTheme.textScale
                        font.bold: true
                        color: AppTheme.onSurface
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        textFormat: Text.PlainText
                        text: L10n.t("这台设备上的这些账号已下线")
                        font.pixelSize: 14 * AppTheme.textScale
                        color: AppTheme.outline
                    }
                }
                Column {
                    objectName: "move-out-failed"
                    visible: page.phase === "failed"
                    anchors.centerIn: parent
                    width: parent.width
                    spacing: 16
                    Text { anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: "⚠"; font.pixelSize: 56; color: AppTheme.error }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: page.flow.failureText
                        font.pixelSize: 15 * AppTheme.textScale
                        color: AppTheme.onSurface
                    }
                    FilledButton {
                        objectName: "move-out-retry"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: L10n.t("重试")
                        onClicked: page.flow.regenerate()
                    }
                }
                Column {
                    objectName: "move-out-preparing"
                    visible: page.phase === "preparing"
                    anchors.centerIn: parent
                    spacing: 12
                    BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible }
                    Text {
                        textFormat: Text.PlainText
                        text: L10n.t("正在准备迁移数据…")
                        font.pixelSize: 14 * AppTheme.textScale
                        color: AppTheme.outline
                    }
                }
            }
            FilledButton {
                objectName: "move-out-finish"
                visible: page.phase === "done"
                width: parent.width
                text: L10n.t("完成")
                onClicked: page.flow.finish()
            }
        }
    }
}
