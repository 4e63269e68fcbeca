import QtQuick
import Sorvani.App

// The pages of the key ("settings", name) on the phone: the settings page
// itself for ("settings"), its choice and switch pages, the identity note's
// edit page, the recovery phrase, account, QR and move pages, and the two
// sides of a move.
Loader {
    id: route
    objectName: "mobile-settings-page-" + (key[1] ?? "")
    required property ScreenPages screenPages
    required property MobilePages mobilePages
    required property HomeModel home
    property var key: []
    signal back()

    sourceComponent: {
        switch (key[1] ?? "") {
        case "": return list
        case "lang": case "theme": case "home-style": return choices
        case "identity-notifications": return switches
        case "identity-note": return noteEdit
        case "mnemonic": return mnemonic
        case "move": return move
        case "move-out": return moveOut
        case "move-in": return moveIn
        case "account": return accountInfo
        case "qr": return myQr
        default: return missing
        }
    }
    Component {
        id: list
        MobileSettingsList { id: settings; model: route.mobilePages.newMobileSettings(route.home, settings); onBack: route.back() }
    }
    Component {
        id: choices
        MobileChoicePage { id: choice; model: route.screenPages.newSettingsPage(route.key[1], choice); onBack: route.back() }
    }
    Component {
        id: switches
        MobileSwitchPage { id: switchPage; model: route.screenPages.newSettingsPage(route.key[1], switchPage); onBack: route.back() }
    }
    Component {
        id: noteEdit
        NoteEditScreen { id: editor; model: route.mobilePages.newIdentityNoteEdit(editor); onBack: route.back() }
    }
    Component {
        id: moveOut
        MobileMoveOut { id: moveOutPage; flow: route.mobilePages.newMobileMoveOut(moveOutPage); onBack: route.back() }
    }
    Component {
        id: moveIn
        MobileMoveIn { id: moveInPage; model: route.mobilePages.newMobileMoveIn(moveInPage); onBack: route.back() }
    }
    Component {
        id: accountInfo
        MobileAccountPages { screenPages: route.screenPages; home: route.home; key: ["account-info", ""]; onBack: route.back() }
    }
    Component {
        id: move
        MobileMove { home: route.home; onBack: route.back() }
    }
    Component {
        id: mnemonic
        MobileMnemonic { id: mnemonicPage; model: route.screenPages.newMnemonicPage(route.home, mnemonicPage); onBack: route.back() }
    }
    Component {
        id: myQr
        MobileMyQr {
            id: qrPage
            model: route.screenPages.newMyQr(false, qrPage)
            onBack: route.back()
            // In this page's place: taken first, as going back ends this page.
            onScan: { const home = route.home; route.back(); home.open(["new", "1"]) }
        }
    }
    Component {
        id: missing
        MobilePanePage { key: route.key; onBack: route.back() }
    }
}
