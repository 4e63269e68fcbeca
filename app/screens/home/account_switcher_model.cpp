/*
 * Lists the open accounts for the switcher and runs the form that adds one. rows() and choose()
 * both go through accounts(), so a row number means the same place in the same order for both. The
 * form's submitTask() marks itself busy, awaits the new account and then reports through done()
 * and a snack, or through the failure's text.
 */
#include "screens/home/account_switcher_model.h"

#include <QPointer>
#include <QVariantMap>
#include <algorithm>

#include "chat/avatar_map.h"
#include "chat/avatars.h"
#include "l10n/localisation.h"
#include "models/account_name.h"
#include "models/friends.h"
#include "runtime/detached.h"
#include "screens/onboarding/onboarding_failure.h"
#include "ui/feedback.h"

namespace velaro::app {

// Sorts by three rules in turn: the current user name first, then by user name, then the current
// account first within its name. With bob1, cat, amy, bob2 and bob2 current, the result is bob2,
// bob1, amy, cat. The stable sort leaves other accounts of one name in their given order, and
// without a current account only the user names count.
QList<AccountPtr> groupAccounts(QList<AccountPtr> accounts, const AccountPtr& current) {
  const QString first = current ? current->username() : QString();
  std::ranges::stable_sort(accounts, [&](const AccountPtr& a, const AccountPtr& b) {
    const bool aFirst = current && a->username() == first;
    const bool bFirst = current && b->username() == first;
    if (aFirst != bFirst) return aFirst;
    if (a->username() != b->username()) return a->username() < b->username();
    // The second half keeps the current account from sorting before itself, which the sort's
    // strict ordering forbids.
    return a == current && b != current;
  });
  return accounts;
}

AccountSwitcherModel::AccountSwitcherModel(AppState& state, QObject* parent)
    : QObject(parent), state_(state), subscription_(state, [this] { emit changed(); }) {}

QList<AccountPtr> AccountSwitcherModel::accounts() const {
  if (!state_.master()) return {};
  QList<AccountPtr> open;
  for (const AccountPtr& account : state_.master()->openAccounts()) open.append(account);
  return groupAccounts(open, state_.current());
}

QString AccountSwitcherModel::identityNote() const {
  if (!state_.master()) return {};
  return state_.master()->note.isEmpty() ? t(QStringLiteral("未设置备注")) : state_.master()->note;
}

QVariantList AccountSwitcherModel::rows() const {
  const QList<AccountPtr> list = accounts();
  QVariantList rows;
  // Accounts of one user name stand together, so a group is a run of them.
  for (qsizetype first = 0; first < list.size();) {
    // Ends one past the run. For bob, bob, amy the first run is 0 to 2 with groupSize 2; amy then
    // forms a run of 1 and is both groupFirst and groupLast.
    qsizetype end = first + 1;
    while (end < list.size() && list[end]->username() == list[first]->username()) ++end;
    for (qsizetype i = first; i < end; ++i) {
      const AccountPtr& account = list[i];
      const bool current = account == state_.current();
      rows.append(QVariantMap{{QStringLiteral("uid"), account->keys.uid},
                              {QStringLiteral("username"), account->username()},
                              {QStringLiteral("name"), models::accountName(*account)},
                              {QStringLiteral("note"), account->note},
                              {QStringLiteral("current"), current},
                              {QStringLiteral("unread"), static_cast<qint64>(current ? 0 : account->unread())},
                              {QStringLiteral("avatar"), avatarMap(chat::accountAvatar(*account))},
                              {QStringLiteral("groupSize"), static_cast<int>(end - first)},
                              {QStringLiteral("groupFirst"), i == first},
                              {QStringLiteral("groupLast"), i == end - 1}});
    }
    first = end;
  }
  return rows;
}

void AccountSwitcherModel::choose(int row) {
  const QList<AccountPtr> list = accounts();
  // The list is built anew at the click, so a row from an older, longer list may lie outside it
  // and is ignored, as is the current account.
  if (row < 0 || row >= list.size() || list[row] == state_.current()) return;
  state_.switchTo(list[row]);
}

AddAccountModel::AddAccountModel(AppState& state, UiHost& ui, MasterPtr identity, QObject* parent)
    : QObject(parent), state_(state), ui_(ui), identity_(std::move(identity)) {}

void AddAccountModel::setBusy(bool busy) {
  busy_ = busy;
  emit busyChanged();
}

void AddAccountModel::submit() { startDetached(submitTask(), QStringLiteral("adding an account")); }

QCoro::Task<void> AddAccountModel::submitTask() {
  // Busy is tested first, so a second submit neither validates the fields again nor adds a second
  // account.
  if (busy_ || !fields_.validate()) co_return;
  QPointer<AddAccountModel> alive(this);
  setBusy(true);
  // These locals outlive the model: the nickname and the failure's text are still handled after
  // the wait, before the check that the model is alive.
  AppState& state = state_;
  UiHost& ui = ui_;
  const QString nickname = fields_.nickname();
  std::optional<std::pair<QString, qint64>> result;
  try {
    const AppState::AddSubResult added = co_await state.addSubAccount(
        identity_, fields_.note(), fields_.username().trimmed(), fields_.password());
    // Also applies to an account that already existed; a nickname with nothing left after
    // normalising sets nothing.
    if (!models::normalizeNickname(nickname).isEmpty()) state.setSubNickname(added.account, nickname);
    // The order of the cases matters. An account that existed but was closed has reopened set, so
    // it passes this test and, unless sameSid holds, reads "创建成功" for 1000 ms.
    if (added.existed && !added.reopened) {
      result = {QStringLiteral("本机已有这个账号"), 3000};
    } else if (added.sameSid) {
      result = {QStringLiteral("创建同名账号成功（备注：两个账号密码不同）"), 3000};
    } else {
      result = {QStringLiteral("创建成功"), 1000};
    }
  } catch (...) {
    showAccountFailure(ui, std::current_exception());
  }
  if (!alive) co_return;
  setBusy(false);
  // After a failure there is no result, so done() is not emitted and the form can be submitted
  // again.
  if (!result) co_return;
  // Only locals are used after this signal, so its handler may destroy the model.
  emit done();
  showSnack(ui, result->first, result->second);
}

}  // namespace velaro::app

#include "moc_account_switcher_model.cpp"
