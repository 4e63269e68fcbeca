import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The account's contact-copy code as a QR code, for another account to scan.
DesktopPage {
    id: page
    objectName: "contact-copy"
    required property StackView pane
    required property QtObject account  // AccountInfoModel
    readonly property string code: account ? account.newContactCopyCode() : ""
    title: L10n.t("复制联系人到其他账号")
    canGoBack: StackView.index > 0
    onBack: pane.pop()

    Item {
        width: parent.width
        height: 268
        Rectangle {
            anchors.centerIn: parent
            width: 248; height: 248; radius: 14
            color: "white"
            QrCode { objectName: "contact-copy-qr"; anchors.centerIn: parent; width: 220; height: 220; text: page.code }
        }
    }
}
