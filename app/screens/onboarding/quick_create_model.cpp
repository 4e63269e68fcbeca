/*
 * Makes an identity and then its first account from one form, in a coroutine that may outlive the
 * model. A failure before the identity exists frees the form for another try. Later failures are
 * just reported, and busy stays set, as it does after success.
 */
#include "screens/onboarding/quick_create_model.h"

#include <QPointer>

#include "bindings/account.h"
#include "models/friends.h"
#include "runtime/detached.h"
#include "screens/onboarding/onboarding_failure.h"
#include "ui/feedback.h"

namespace velaro::app {

QuickCreateModel::QuickCreateModel(AppState& state, UiHost& ui, QObject* parent)
    : QObject(parent), state_(state), ui_(ui) {}

void QuickCreateModel::setBusy(bool busy) {
  busy_ = busy;
  emit busyChanged();
}

void QuickCreateModel::submit() { startDetached(submitTask(), QStringLiteral("quick creation")); }

QCoro::Task<void> QuickCreateModel::submitTask() {
  // busy_ is set before the first wait, so a second submit during a run ends here.
  if (busy_ || !fields_.validate()) co_return;
  QPointer<QuickCreateModel> alive(this);
  setBusy(true);
  // The form values and both references are taken before the first co_await, because the model,
  // and its fields with it, may be gone afterwards.
  const QString username = fields_.username().trimmed();
  const QString password = fields_.password();
  const QString note = fields_.note().trimmed();
  const QString nickname = fields_.nickname();
  AppState& state = state_;
  UiHost& ui = ui_;

  MasterPtr identity;
  std::exception_ptr failure;
  try {
    co_await state.requireNetwork();
    const QList<QString> words = generateMnemonic();
    // With a blank note and the username "anna", the identity is named "anna", while the account
    // call below still gets the empty note.
    identity = co_await state.addMaster(words, note.isEmpty() ? username : note, true);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (alive) setBusy(false);
    showOnboardingFailure(ui, failure);
    co_return;
  }

  // The identity is current now: the home has taken this page's place, and
  // what follows is reported there.
  try {
    const AppState::AddSubResult added = co_await state.addSubAccount(identity, note, username, password);
    if (!models::normalizeNickname(nickname).isEmpty()) state.setSubNickname(added.account, nickname);
    if (added.sameSid) {
      showSnack(ui, QStringLiteral("创建同名账号成功（备注：两个账号密码不同）"), 3000);
    } else {
      showSnack(ui, QStringLiteral("创建成功"), 1000);
    }
  } catch (...) {
    showAccountFailure(ui, std::current_exception());
  }
}

}  // namespace velaro::app

#include "moc_quick_create_model.cpp"
