import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The pages of the settings' account keys on a page stack of their own:
// sub-pages go above them with a back button.
StackView {
    id: stack
    objectName: "account-pane"
    required property ScreenPages screenPages
    required property DesktopPages desktopPages
    required property HomeModel homeModel
    // "account", "mnemonic" or "move".
    required property string page

    function open(component) { push(component) }

    initialItem: ({ account: accountPage, mnemonic: mnemonicPage })[page] ?? movePage
    Component { id: accountPage; DesktopAccountInfo { pane: stack } }
    Component { id: mnemonicPage; DesktopMnemonic { pane: stack } }
    Component { id: movePage; DesktopMove { pane: stack } }
}
