/*
 * Generates the recovery words once, at construction, and makes the identity from those same words
 * when finish() runs. A failure clears busy so that the same words can be tried again; success
 * leaves it set.
 */
#include "screens/onboarding/record_mnemonic_model.h"

#include <QPointer>

#include "bindings/account.h"
#include "runtime/detached.h"
#include "screens/onboarding/onboarding_failure.h"

namespace velaro::app {

// note_ is declared before actions_, so the trimmed note is ready when actions_ takes it. Swapping
// the two members would read an unconstructed string.
RecordMnemonicModel::RecordMnemonicModel(AppState& state, UiHost& ui, Clipboard& clipboard,
                                         SaveFileDialog& dialog, QString note, QObject* parent)
    : QObject(parent),
      state_(state),
      ui_(ui),
      note_(note.trimmed()),
      actions_(generateMnemonic(), note_, ui, clipboard, dialog) {}

void RecordMnemonicModel::setRecorded(bool recorded) {
  recorded_ = recorded;
  // One signal serves recorded, busy and canFinish, since canFinish is derived from the other two.
  emit changed();
}

void RecordMnemonicModel::setBusy(bool busy) {
  busy_ = busy;
  emit changed();
}

void RecordMnemonicModel::finish() { startDetached(finishTask(), QStringLiteral("creating the identity")); }

QCoro::Task<void> RecordMnemonicModel::finishTask() {
  if (!canFinish()) co_return;
  QPointer<RecordMnemonicModel> alive(this);
  setBusy(true);
  UiHost& ui = ui_;
  std::exception_ptr failure;
  try {
    co_await state_.addMaster(actions_.words(), note_, true);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  if (alive) setBusy(false);
  showOnboardingFailure(ui, failure);
}

}  // namespace velaro::app

#include "moc_record_mnemonic_model.cpp"
