import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// Advanced creation, first step: the note, then fresh words.
OnboardingStep {
    id: createStep
    objectName: "create-master"
    required property ScreenPages screenPages
    title: L10n.t("新建身份")
    subtitle: L10n.t("身份是 24 个随机助记词，不能加好友和聊天，用来派生账号、隔离本机加密数据。")
    maxContentWidth: 440
    // Later, as on the quick creation: the phone pushes without a transition.
    StackView.onActivated: Qt.callLater(note.forceActiveFocus)

    function next() { stack.push(record, { model: screenPages.newRecordMnemonic(note.text) }) }
    Component { id: record; RecordMnemonicStep { stack: createStep.stack } }

    Text { textFormat: Text.PlainText; text: L10n.t("本机备注"); color: AppTheme.onSurface; font.pixelSize: 13 * AppTheme.textScale; font.weight: Font.DemiBold }
    TextField {
        id: note
        objectName: "create-master-note"
        width: parent.width
        placeholderText: L10n.t("备注（可选）")
        font.pixelSize: 14 * AppTheme.textScale
        color: AppTheme.onSurface
        background: Rectangle { radius: 8; color: AppTheme.desktopFilledField }
        focus: true
        onAccepted: createStep.next()
    }
    Text { textFormat: Text.PlainText; text: L10n.t("只在本机显示，不会传输"); color: AppTheme.onSurfaceVariant; font.pixelSize: 12 * AppTheme.textScale }
    BigButton {
        objectName: "create-master-generate"
        text: L10n.t("生成助记词")
        onClicked: createStep.next()
    }
}
