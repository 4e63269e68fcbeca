import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The account's contact-copy code as a QR code, for another account to scan.
PanePage {
    id: page
    objectName: "contact-copy"
    required property StackView pane
    title: L10n.t("复制联系人到其他账号")
    canGoBack: StackView.index > 0
    onBack: pane.pop()

    Loader {
        id: code
        x: 20
        width: parent.width - 40
        property ContactCopyCodeModel model: page.pane.screenPages.newContactCopyCode("", page)
        sourceComponent: model ? codeView : null
        Component { id: codeView; ContactCopyCodeView { model: code.model } }
    }
}
