import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The receiving account's contact copy: waiting for the other phone, the
// friend requests going out, and the result.
Column {
    id: view
    objectName: "contact-copy-progress"
    required property ContactCopyProgressModel model
    spacing: 12

    Column {
        visible: view.model.phase === ContactCopyProgressModel.Waiting
        width: parent.width
        spacing: 12
        BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; width: 36; height: 36; running: parent.visible }
        Text {
            objectName: "contact-copy-waiting"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: view.model.waitingLine
            font.pixelSize: 16 * AppTheme.textScale
            color: AppTheme.onSurface
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.t("请保持对方手机联网、App 打开")
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }
    }
    Column {
        visible: view.model.phase === ContactCopyProgressModel.Sending
        width: parent.width
        spacing: 12
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.t("正在发送好友申请")
            font.pixelSize: 16 * AppTheme.textScale
            color: AppTheme.onSurface
        }
        ProgressBar {
            objectName: "contact-copy-bar"
            width: parent.width
            indeterminate: view.model.progress < 0
            value: Math.max(0, view.model.progress)
        }
        Text {
            objectName: "contact-copy-count"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: view.model.countLine
            font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.onSurfaceVariant
        }
    }
    Column {
        visible: view.model.phase === ContactCopyProgressModel.Done
        width: parent.width
        spacing: 10
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "✓"
            font.pixelSize: 48
            font.bold: true
            color: AppTheme.primary
        }
        Repeater {
            model: [view.model.sentLine, view.model.skippedLine, view.model.failedLine].filter(line => line !== "")
            delegate: Text {
                required property string modelData
                textFormat: Text.PlainText
                width: view.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: modelData
                font.pixelSize: 15 * AppTheme.textScale
                color: AppTheme.onSurface
            }
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.t("对方同意后会出现在联系人里")
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }
    }
}
