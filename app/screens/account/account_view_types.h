/*
 * Registers existing C++ models with the QML type system from outside their own headers. Each
 * struct holds no data and only carries macros: QML_FOREIGN points the registration at the real
 * class, QML_NAMED_ELEMENT sets the name pages write, and QML_UNCREATABLE turns an attempt to
 * create one in QML into an error with the given text. Instances therefore have to come from C++.
 * The registration needs the full definition of each class, which is why the model headers are
 * included rather than forward declared.
 */
#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "screens/account/account_info_model.h"
#include "screens/account/blacklist_list_model.h"
#include "screens/account/contact_copy_code_model.h"
#include "screens/account/contact_copy_progress_model.h"
#include "screens/account/hold_to_reveal.h"
#include "screens/account/mnemonic_page_model.h"
#include "screens/account/move_in_model.h"
#include "screens/account/move_out_flow.h"
#include "screens/add_friend/my_qr_model.h"
#include "screens/home/account_switcher_model.h"
#include "screens/onboarding/welcome_model.h"

// The account and onboarding view models as types of the module, for the
// pages that declare their inputs by them (see view_model_types.h); QML
// never makes one.
namespace velaro::app::account_view_types {

// The struct's own name means nothing to QML; pages refer to the element name,
// ContactCopyCodeModel.
struct ContactCopyCode {
  Q_GADGET
  QML_FOREIGN(velaro::app::ContactCopyCodeModel)
  QML_NAMED_ELEMENT(ContactCopyCodeModel)
  QML_UNCREATABLE("made by the application root for the page")
};

// Pages also reach the Phase enum through this element, as in ContactCopyProgressModel.Sending;
// enums stay usable on a type that cannot be created.
struct ContactCopyProgress {
  Q_GADGET
  QML_FOREIGN(velaro::app::ContactCopyProgressModel)
  QML_NAMED_ELEMENT(ContactCopyProgressModel)
  QML_UNCREATABLE("made by the application root for the page")
};

struct AccountSwitcher {
  Q_GADGET
  QML_FOREIGN(velaro::app::AccountSwitcherModel)
  QML_NAMED_ELEMENT(AccountSwitcherModel)
  QML_UNCREATABLE("made by the application root for the sheet")
};

// No include above is named after this model, so its declaration arrives through one of the
// others; check this entry before dropping an include that looks unrelated.
struct AddAccount {
  Q_GADGET
  QML_FOREIGN(velaro::app::AddAccountModel)
  QML_NAMED_ELEMENT(AddAccountModel)
  QML_UNCREATABLE("made by the application root for the page")
};

struct AccountInfo {
  Q_GADGET
  QML_FOREIGN(velaro::app::AccountInfoModel)
  QML_NAMED_ELEMENT(AccountInfoModel)
  QML_UNCREATABLE("made by the application root for the page")
};

struct Blacklist {
  Q_GADGET
  QML_FOREIGN(velaro::app::BlacklistListModel)
  QML_NAMED_ELEMENT(BlacklistListModel)
  QML_UNCREATABLE("made by the application root for the page")
};

struct MyQr {
  Q_GADGET
  QML_FOREIGN(velaro::app::MyQrModel)
  QML_NAMED_ELEMENT(MyQrModel)
  QML_UNCREATABLE("made by the application root for the page")
};

struct MnemonicPage {
  Q_GADGET
  QML_FOREIGN(velaro::app::MnemonicPageModel)
  QML_NAMED_ELEMENT(MnemonicPageModel)
  QML_UNCREATABLE("made by the application root for the page")
};

struct MoveOut {
  Q_GADGET
  QML_FOREIGN(velaro::app::MoveOutFlow)
  QML_NAMED_ELEMENT(MoveOutFlow)
  QML_UNCREATABLE("made by the application root for the page")
};

struct MoveIn {
  Q_GADGET
  QML_FOREIGN(velaro::app::MoveInModel)
  QML_NAMED_ELEMENT(MoveInModel)
  QML_UNCREATABLE("made by the application root for the page")
};

// The same holds for QrScanSession, whose declaration also comes in through a header of another
// name.
struct MoveInScanner {
  Q_GADGET
  QML_FOREIGN(velaro::app::QrScanSession)
  QML_NAMED_ELEMENT(QrScanSession)
  QML_UNCREATABLE("made by its page's model")
};

struct Welcome {
  Q_GADGET
  QML_FOREIGN(velaro::app::WelcomeModel)
  QML_NAMED_ELEMENT(WelcomeModel)
  QML_UNCREATABLE("made by the application root for the first page")
};

struct Hold {
  Q_GADGET
  QML_FOREIGN(velaro::app::HoldToReveal)
  QML_NAMED_ELEMENT(HoldToReveal)
  QML_UNCREATABLE("made by the recovery words' page")
};

}  // namespace velaro::app::account_view_types
