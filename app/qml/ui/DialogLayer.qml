import QtQuick
import Sorvani.App

// Shows the open dialogs and menus of the UI host, the newest on top.
Item {
    id: dialogLayer
    z: 10

    Repeater {
        model: DesktopUi.dialogs
        delegate: Loader {
            required property QtObject dialog
            required property string kind
            anchors.fill: dialogLayer
            sourceComponent: ({ confirm: confirmDialog, text: textDialog, messageMenu: messageMenu, burn: burnDialog,
                                "sticker-manage": stickerManageDialog,
                                "pin-setup": pinSetupDialog, "pin-entry": pinEntryDialog, link: linkDialog,
                                "link-history": linkHistoryDialog, "link-auth": linkAuthDialog,
                                "voice-changer": voiceChangerDialog, "send-confirm": sendConfirmDialog,
                                "media-viewer": mediaViewer, picker: desktopPicker,
                                "choose-one": chooseOneDialog, location: locationDialog,
                                card: cardDialog,
                                "friend-request": requestDialog, reapply: reapplyDialog })[kind] ?? desktopMenu

            Component { id: confirmDialog; ConfirmDialog { model: dialog } }
            Component { id: stickerManageDialog; StickerManageDialog { model: dialog } }
            Component { id: textDialog; TextDialog { model: dialog } }
            Component { id: desktopMenu; DesktopMenu { model: dialog } }
            Component { id: messageMenu; MessageMenu { model: dialog } }
            Component { id: burnDialog; BurnDialog { model: dialog } }
            Component { id: pinSetupDialog; PinSetupDialog { model: dialog } }
            Component { id: pinEntryDialog; PinEntryDialog { model: dialog } }
            Component { id: linkDialog; LinkDialog { model: dialog } }
            Component { id: linkHistoryDialog; LinkHistoryDialog { model: dialog } }
            Component { id: linkAuthDialog; LinkAuthDialog { model: dialog } }
            Component { id: voiceChangerDialog; VoiceChangerDialog { model: dialog } }
            Component { id: sendConfirmDialog; SendConfirmDialog { model: dialog } }
            Component { id: mediaViewer; MediaViewer { model: dialog } }
            Component { id: desktopPicker; DesktopPicker { model: dialog } }
            Component { id: chooseOneDialog; DesktopChooseOne { model: dialog } }
            Component { id: locationDialog; LocationDialog { model: dialog } }
            Component { id: cardDialog; CardDialog { model: dialog } }
            Component { id: requestDialog; RequestDialog { model: dialog } }
            Component { id: reapplyDialog; ReapplyDialog { model: dialog } }
        }
    }
}
