import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's advanced creation, first page ("新建身份"): the note, and
// "生成助记词" pinned at the bottom, which makes fresh words on every press.
MobilePinnedPage {
    id: page
    objectName: "create-master"
    required property ScreenPages screenPages
    required property StackView stack
    title: L10n.t("新建身份")
    onBack: stack.pop()
    // Later, as on the quick creation: the phone pushes without a transition.
    StackView.onActivated: {
        console.info("onboarding step shown:", objectName)
        Qt.callLater(note.forceActiveFocus)
    }

    function next() { stack.push(record, { model: screenPages.newRecordMnemonic(note.text) }) }
    Component { id: record; MobileRecordMnemonic { stack: page.stack } }

    Text {
        width: parent.width
        textFormat: Text.PlainText
        text: L10n.t("身份是 24 个随机助记词，不能加好友和聊天，用来派生账号、隔离本机加密数据。")
        color: AppTheme.onSurfaceVariant
        font.pixelSize: 14 * AppTheme.textScale
        lineHeight: 1.4
        wrapMode: Text.Wrap
    }
    Text {
        objectName: "create-master-section"
        topPadding: 8
        textFormat: Text.PlainText
        text: L10n.t("本机备注")
        color: AppTheme.outline
        font.pixelSize: 13 * AppTheme.textScale
        font.weight: Font.DemiBold
    }
    Column {
        width: parent.width
        spacing: 4
        TextField {
            id: note
            objectName: "create-master-note"
            width: parent.width
            placeholderText: L10n.t("备注（可选）")
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.onSurface
            placeholderTextColor: AppTheme.outline
            background: Rectangle { radius: 8; color: AppTheme.desktopFilledField }
            onAccepted: page.next()
        }
        Text {
            textFormat: Text.PlainText
            text: L10n.t("只在本机显示，不会传输")
            color: AppTheme.onSurfaceVariant
            font.pixelSize: 12 * AppTheme.textScale
        }
    }
    pinned: BigButton {
        objectName: "create-master-generate"
        implicitHeight: 52
        text: L10n.t("生成助记词")
        onClicked: page.next()
    }
}
