import QtQuick
import Sorvani.App

// One dialog of the UI host as the window shows it: the phone's sheet or
// page where the question has that form, else the dialog.
Loader {
    required property DialogModel dialog
    readonly property string kind: dialog.kind
    // A page of its own that hides what lies under it (the phone's viewers,
    // pickers, forward and place pages, the card, avatar and share pages).
    readonly property bool fillsWindow: ["mobile-media-viewer", "album-page", "pdf-viewer", "text-viewer", "image-viewer",
                                         "contact-pick", "favorite-pick", "forward-page", "mobile-location",
                                         "mobile-location-picker", "share-contacts", "media-viewer", "group-call-pick"].includes(kind)
                                        || dialog.sheet && ["card", "avatar-picker", "avatar-crop", "friend-request", "call-member-picker"].includes(kind)

    // The phone's sheets and pages where a question has that form; the rest are the dialogs.
    sourceComponent: (dialog.sheet ? ({ burn: burnSheet, "pin-setup": pinSetupSheet, "pin-entry": mobilePinEntry, messageMenu: messageActionBar, report: reportSheet,
                                    "avatar-picker": avatarEditScreen, card: contactCardScreen, "text-size": textSizeSheet,
                                    "avatar-crop": avatarCropPage, "friend-request": mobileRequestPage,
                                    reapply: mobileReapplySheet, "choose-one": chooseOneSheet,
                                    "call-member-picker": mobileCallMemberPick, link: linkComposeSheet, "link-auth": linkLoginSheet,
                                    "link-urls": linkUrlSheet, text: mobilePrompt })[kind] : undefined) ?? ({ confirm: confirmDialog, text: textDialog, messageMenu: messageMenu, burn: burnDialog,
                    "sticker-manage": stickerManageDialog,
                    "pin-setup": pinSetupDialog, "pin-entry": pinEntryDialog, link: linkDialog,
                    "link-history": linkHistoryDialog, "link-auth": linkAuthDialog,
                    "voice-changer": voiceChangerDialog, "send-confirm": sendConfirmDialog,
                    "media-viewer": mediaViewer, "mobile-media-viewer": mobileMediaViewer, "album-page": albumPage,
                    "pdf-viewer": pdfViewer, "text-viewer": textViewer, "image-viewer": imageViewer, "contact-pick": contactPick, "favorite-pick": favoritePick,
                    "forward-page": forwardPage,
                    picker: desktopPicker,
                    "choose-one": chooseOneDialog, location: locationDialog,
                    "location-picker": locationPickerDialog,
                    "mobile-location": mobileLocation, "mobile-location-picker": mobileLocationPicker,
                    card: cardDialog,
                    "friend-request": requestDialog, reapply: reapplyDialog,
                    "text-size": textSizeDialog, report: reportDialog,
                    "moment-audience": momentAudienceDialog, "option-sheet": optionSheet,
                    "avatar-picker": avatarPickerDialog, "avatar-crop": avatarCropDialog,
                    "call-member-picker": callMemberPicker, "group-call-pick": groupCallPick,
                    "share-contacts": shareContactsScreen })[kind] ?? desktopMenu

    Component { id: confirmDialog; ConfirmDialog { model: dialog } }
    Component { id: stickerManageDialog; StickerManageDialog { model: dialog } }
    Component { id: textDialog; TextDialog { model: dialog } }
    Component { id: mobilePrompt; MobilePromptDialog { model: dialog } }
    Component { id: desktopMenu; ContextMenu { model: dialog } }
    Component { id: messageMenu; MessageMenu { model: dialog } }
    Component { id: burnDialog; BurnDialog { model: dialog } }
    Component { id: burnSheet; BurnSheet { model: dialog } }
    Component { id: textSizeSheet; TextSizeSheet { model: dialog } }
    Component { id: avatarCropPage; AvatarCropPage { model: dialog } }
    Component { id: pinSetupSheet; PinSetupSheet { model: dialog } }
    Component { id: reportSheet; ReportSheet { model: dialog } }
    Component { id: avatarEditScreen; AvatarEditScreen { model: dialog } }
    Component { id: contactCardScreen; ContactCardScreen { model: dialog } }
    Component { id: shareContactsScreen; ShareContactsScreen { model: dialog } }
    Component { id: messageActionBar; MessageActionBar { model: dialog } }
    Component { id: pinSetupDialog; PinSetupDialog { model: dialog } }
    Component { id: pinEntryDialog; PinEntryDialog { model: dialog } }
    Component { id: mobilePinEntry; MobilePinEntryDialog { model: dialog } }
    Component { id: optionSheet; OptionSheet { model: dialog } }
    Component { id: linkDialog; LinkDialog { model: dialog } }
    Component { id: linkHistoryDialog; LinkHistoryDialog { model: dialog } }
    Component { id: linkAuthDialog; LinkAuthDialog { model: dialog } }
    Component { id: linkComposeSheet; LinkComposeSheet { model: dialog } }
    Component { id: linkLoginSheet; LinkLoginSheet { model: dialog } }
    Component { id: linkUrlSheet; LinkUrlSheet { model: dialog } }
    Component { id: voiceChangerDialog; VoiceChangerDialog { model: dialog } }
    Component { id: sendConfirmDialog; SendConfirmDialog { model: dialog } }
    Component { id: mediaViewer; MediaViewer { model: dialog } }
    Component { id: mobileMediaViewer; MobileMediaViewer { model: dialog } }
    Component { id: albumPage; AlbumPage { model: dialog } }
    Component { id: pdfViewer; PdfViewerScreen { model: dialog } }
    Component { id: textViewer; TextFileScreen { model: dialog } }
    Component { id: imageViewer; ImageViewerScreen { model: dialog } }
    Component { id: contactPick; ContactPickScreen { model: dialog } }
    Component { id: favoritePick; FavoritesScreen { model: dialog.screen; onBack: dialog.back() } }
    Component { id: forwardPage; MobileForwardPage { model: dialog } }
    Component { id: desktopPicker; Picker { model: dialog } }
    Component { id: chooseOneDialog; ChooseOne { model: dialog } }
    Component { id: chooseOneSheet; ChooseOneSheet { model: dialog } }
    Component { id: locationDialog; LocationDialog { model: dialog } }
    Component { id: locationPickerDialog; LocationPickerDialog { model: dialog } }
    Component { id: mobileLocation; MobileLocationPage { model: dialog } }
    Component { id: mobileLocationPicker; MobileLocationPicker { model: dialog } }
    Component { id: cardDialog; CardDialog { model: dialog } }
    Component { id: requestDialog; RequestDialog { model: dialog } }
    Component { id: mobileRequestPage; MobileRequestPage { model: dialog } }
    Component { id: reapplyDialog; ReapplyDialog { model: dialog } }
    Component { id: mobileReapplySheet; MobileReapplySheet { model: dialog } }
    Component { id: textSizeDialog; TextSizeDialog { model: dialog } }
    Component { id: callMemberPicker; CallMemberPicker { model: dialog } }
    Component { id: mobileCallMemberPick; MobileCallMemberPickPage { model: dialog } }
    Component { id: groupCallPick; MobileGroupCallPickPage { model: dialog } }
    Component { id: reportDialog; ReportDialog { model: dialog } }
    Component { id: momentAudienceDialog; MomentAudienceDialog { model: dialog } }
    Component { id: avatarPickerDialog; AvatarPickerDialog { model: dialog } }
    Component { id: avatarCropDialog; AvatarCropDialog { model: dialog } }
}
