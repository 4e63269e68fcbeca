import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The pages of the settings' account keys on a page stack of their own:
// sub-pages go above them with a back button.
StackView {
    id: stack
    objectName: "account-pane"
    required property ApplicationRoot appRoot
    required property HomeModel homeModel
    // "account", "mnemonic" or "move"; the phone opens "move-out" and "move-in" itself.
    required property string page

    function open(component) { push(component) }

    initialItem: ({ account: accountPage, mnemonic: mnemonicPage, "move-out": moveOutPage, "move-in": moveInPage })[page] ?? movePage
    Component { id: accountPage; DesktopAccountInfo { pane: stack } }
    Component { id: mnemonicPage; DesktopMnemonic { pane: stack } }
    Component { id: movePage; DesktopMove { pane: stack } }
    Component { id: moveOutPage; DesktopMoveOut { pane: stack } }
    Component { id: moveInPage; DesktopMoveIn { pane: stack } }
}
