/*
 * Makes five C++ classes known to QML without QML creating them. The structs are empty gadgets
 * that carry the registration macros: QML_FOREIGN points at the real class, and the named element
 * is what QML code sees. Trying to instantiate one in QML fails with the text given in its struct.
 */
#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "screens/onboarding/account_fields.h"
#include "screens/onboarding/import_model.h"
#include "screens/onboarding/mnemonic_actions.h"
#include "screens/onboarding/quick_create_model.h"
#include "screens/onboarding/record_mnemonic_model.h"

// The onboarding steps' view models and their parts as types of the module
// (see view_model_types.h); QML never makes one.
namespace velaro::app::onboarding_view_types {

struct QuickCreate {
  Q_GADGET
  QML_FOREIGN(velaro::app::QuickCreateModel)
  QML_NAMED_ELEMENT(QuickCreateModel)
  QML_UNCREATABLE("made by the application root for the step")
};

struct Import {
  Q_GADGET
  QML_FOREIGN(velaro::app::ImportModel)
  QML_NAMED_ELEMENT(ImportModel)
  QML_UNCREATABLE("made by the application root for the step")
};

struct RecordMnemonic {
  Q_GADGET
  QML_FOREIGN(velaro::app::RecordMnemonicModel)
  QML_NAMED_ELEMENT(RecordMnemonicModel)
  QML_UNCREATABLE("made by the application root for the step")
};

// QML reaches this type through a model's constant pointer property, such as QuickCreateModel's
// fields, so it needs registering although no page creates one.
struct Fields {
  Q_GADGET
  QML_FOREIGN(velaro::app::AccountFields)
  QML_NAMED_ELEMENT(AccountFields)
  QML_UNCREATABLE("made by the form's model")
};

struct Actions {
  Q_GADGET
  QML_FOREIGN(velaro::app::MnemonicActions)
  QML_NAMED_ELEMENT(MnemonicActions)
  QML_UNCREATABLE("made by the recovery words' model")
};

}  // namespace velaro::app::onboarding_view_types
