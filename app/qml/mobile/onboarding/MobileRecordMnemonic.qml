import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's advanced creation, last page ("记录助记词"): the warning, the
// words with their copy and image, and pinned at the bottom the box that
// says they are written down and "完成", which makes the identity.
MobilePinnedPage {
    id: page
    objectName: "record-mnemonic"
    required property RecordMnemonicModel model
    required property StackView stack
    title: L10n.t("记录助记词")
    onBack: stack.pop()
    StackView.onActivated: console.info("onboarding step shown:", objectName)

    function toggleRecorded() { page.model.recorded = !page.model.recorded }

    Rectangle {
        objectName: "record-warning"
        width: parent.width
        height: warning.implicitHeight + 28
        radius: 12
        color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, AppTheme.dark ? 0.22 : 0.12)
        Text {
            id: warning
            x: 14; y: 14; width: parent.width - 28
            textFormat: Text.PlainText
            text: L10n.t("请抄下来妥善保存。换设备或重装时，只能靠这 24 个词找回身份及其全部账号。任何人拿到这 24 个词就等于拿到了你的身份。")
            color: AppTheme.error
            font.pixelSize: 13.5 * AppTheme.textScale
            lineHeight: 1.4
            wrapMode: Text.Wrap
        }
    }
    MnemonicGrid { width: parent.width; words: page.model.actions.words }
    MnemonicActionsRow { anchors.horizontalCenter: parent.horizontalCenter; actions: page.model.actions }

    pinned: [
        Row {
            width: parent.width
            spacing: 8
            ThemeCheckBox {
                objectName: "record-recorded"
                anchors.verticalCenter: parent.verticalCenter
                checked: page.model.recorded
                onToggled: page.model.recorded = checked
            }
            Text {
                width: parent.width - 48
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: L10n.t("我已自行记录这 24 个词")
                color: AppTheme.onSurface
                font.pixelSize: 14 * AppTheme.textScale
                wrapMode: Text.Wrap
                TapHandler { onTapped: page.toggleRecorded() }
                Accessible.role: Accessible.CheckBox
                Accessible.name: text
                Accessible.checkable: true
                Accessible.checked: page.model.recorded
                Accessible.onPressAction: page.toggleRecorded()
            }
        },
        BigButton {
            objectName: "record-finish"
            implicitHeight: 52
            text: L10n.t("完成")
            enabled: page.model.canFinish
            busy: page.model.busy
            onClicked: page.model.finish()
        }
    ]
}
