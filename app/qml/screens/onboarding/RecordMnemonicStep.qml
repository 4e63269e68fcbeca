import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// Advanced creation, last step: the words to write down, then the identity.
OnboardingStep {
    id: recordStep
    objectName: "record-mnemonic"
    required property RecordMnemonicModel model
    title: L10n.t("记录助记词")
    maxContentWidth: 560

    Rectangle {
        width: parent.width
        height: warning.implicitHeight + 28
        radius: 10
        color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.12)
        Text {
            textFormat: Text.PlainText
            id: warning
            x: 14; y: 14; width: parent.width - 28
            text: "⚠ " + L10n.t("请抄下来妥善保存。换设备或重装时，只能靠这 24 个词找回身份及其全部账号。任何人拿到这 24 个词就等于拿到了你的身份。")
            color: AppTheme.error
            font.pixelSize: 13.5 * AppTheme.textScale
            lineHeight: 1.5
            wrapMode: Text.Wrap
        }
    }
    MnemonicGrid { width: parent.width; words: recordStep.model.actions.words }
    MnemonicActionsRow { actions: recordStep.model.actions }
    Row {
        width: parent.width
        spacing: 8
        ThemeCheckBox {
            objectName: "record-recorded"
            checked: recordStep.model.recorded
            onToggled: recordStep.model.recorded = checked
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width - 200
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("我已自行记录这 24 个词")
            color: AppTheme.onSurface
            font.pixelSize: 14 * AppTheme.textScale
            TapHandler { onTapped: recordStep.model.recorded = !recordStep.model.recorded }
            Accessible.role: Accessible.CheckBox
            Accessible.name: text
            Accessible.checkable: true
            Accessible.checked: recordStep.model.recorded
            Accessible.onPressAction: recordStep.model.recorded = !recordStep.model.recorded
        }
        BigButton {
            objectName: "record-finish"
            width: 120; implicitHeight: 44
            text: L10n.t("完成")
            enabled: recordStep.model.canFinish
            busy: recordStep.model.busy
            onClicked: recordStep.model.finish()
        }
    }
}
