/*
 * Turns one account's data into display texts and runs its edits, closing and deletion. Each
 * dialog action is a coroutine started detached, so a failure it lets through ends in the log. It
 * asks first and goes on only if the page still exists and the user gave an answer. Closing and
 * deleting share leave(), which shows progress, reports a lack of network and, on success, closes
 * the home model's pane. The subscription to the state emits changed(), and the value methods read
 * the account afresh on each call.
 */
#include "screens/account/account_info_model.h"

#include "chat/avatar_map.h"
#include "chat/avatars.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/account/account_failures.h"
#include "screens/account/account_note.h"
#include "screens/account/account_questions.h"
#include "screens/backup/backup_pane_keys.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

QString valueOrUnset(const QString& value) { return value.isEmpty() ? t(QStringLiteral("未设置")) : value; }

}  // namespace

AccountInfoModel::AccountInfoModel(AccountPageServices services, AccountPtr account, QObject* parent)
    : QObject(parent),
      state_(services.state),
      ui_(services.ui),
      home_(&services.home),
      editAvatar_(std::move(services.editAvatar)),
      account_(std::move(account)),
      subscription_(services.state, [this] { emit changed(); }) {}

QVariantMap AccountInfoModel::avatar() const { return avatarMap(chat::accountAvatar(*account_)); }

void AccountInfoModel::editAvatar() {
  if (editAvatar_) editAvatar_(account_);
}

QString AccountInfoModel::nicknameValue() const { return valueOrUnset(account_->nickname); }

QString AccountInfoModel::noteValue() const { return valueOrUnset(account_->note); }

QString AccountInfoModel::cardNote() const {
  return account_->note.isEmpty() ? t(QStringLiteral("添加备注")) : account_->note;
}

QString AccountInfoModel::blacklistValue() const {
  const auto blocked = account_->blocked.size();
  // With nobody blocked the text is empty rather than a zero; with 3 blocked, p0 is "3".
  return blocked == 0 ? QString() : t(QStringLiteral("{p0}人"), {{QStringLiteral("p0"), QString::number(blocked)}});
}

QString AccountInfoModel::backupValue() const {
  std::int64_t messages = 0;
  // Messages are added up, not backups: counts of 120 and 30 give 150, and backups that hold no
  // messages leave the text empty.
  for (const models::ChatBackup& backup : account_->backups) messages += backup.count();
  return messages == 0 ? QString() : t(QStringLiteral("{p0}条"), {{QStringLiteral("p0"), QString::number(messages)}});
}

QString AccountInfoModel::favoritesValue() const {
  const auto favorites = account_->favorites.size();
  return favorites == 0 ? QString() : t(QStringLiteral("{p0}条"), {{QStringLiteral("p0"), QString::number(favorites)}});
}

void AccountInfoModel::editNickname() { startDetached(editNicknameTask(), QStringLiteral("edit the nickname")); }

QCoro::Task<void> AccountInfoModel::editNicknameTask() {
  // The page may be destroyed while the dialog is open. self is null then, and no member may be
  // touched after the wait.
  QPointer<AccountInfoModel> self(this);
  QCoro::Task<std::optional<QString>> asking =
      promptText(ui_, t(QStringLiteral("昵称")), t(QStringLiteral("好友看到的名字，不设置时显示用户名")),
                 account_->nickname);
  const std::optional<QString> text = co_await std::move(asking);
  // No text ends the edit without a change, but an empty text is an answer and is passed on as the
  // nickname.
  if (!self || !text) co_return;
  state_.setSubNickname(account_, *text);
}

void AccountInfoModel::editNote() { startDetached(editNoteTask(), QStringLiteral("edit the account note")); }

QCoro::Task<void> AccountInfoModel::editNoteTask() {
  // Not a coroutine itself: it hands on the task of askNote, which holds the guard against a
  // destroyed page.
  return askNote(t(QStringLiteral("备注")), t(QStringLiteral("备注只有自己看得到")));
}

void AccountInfoModel::editCardNote() {
  startDetached(editCardNoteTask(), QStringLiteral("edit the account note from its card"));
}

QCoro::Task<void> AccountInfoModel::editCardNoteTask() {
  return askNote(t(QStringLiteral("账号备注")), t(QStringLiteral("只在本机显示")));
}

QCoro::Task<void> AccountInfoModel::askNote(QString title, QString hint) {
  QPointer<AccountInfoModel> self(this);
  QCoro::Task<std::optional<QString>> asking = promptText(ui_, std::move(title), std::move(hint), account_->note);
  const std::optional<QString> text = co_await std::move(asking);
  if (!self || !text) co_return;
  setAccountNote(state_, *account_, *text);
}

void AccountInfoModel::closeAccount() { startDetached(closeTask(), QStringLiteral("close the account")); }

QCoro::Task<void> AccountInfoModel::closeTask() {
  QPointer<AccountInfoModel> self(this);
  // Whether this is the current account is read once, before the dialog opens.
  ConfirmRequest question = closeAccountQuestion(*account_, state_.current() == account_);
  QCoro::Task<std::optional<bool>> asking = showConfirmDialog(ui_, std::move(question));
  const std::optional<bool> confirmed = co_await std::move(asking);
  // The comparison with true turns away both a missing answer and a refusal.
  if (!self || confirmed != true) co_return;
  // The task starts as soon as it is made, so this call must stay below the confirmation check.
  QCoro::Task<void> closing = state_.closeAccountOnline(account_);
  QCoro::Task<void> leaving = leave(std::move(closing));
  co_await std::move(leaving);
}

void AccountInfoModel::deleteAccount() { startDetached(deleteTask(), QStringLiteral("delete the account")); }

QCoro::Task<void> AccountInfoModel::deleteTask() {
  QPointer<AccountInfoModel> self(this);
  ConfirmRequest question = deleteAccountQuestion(*account_);
  QCoro::Task<std::optional<bool>> asking = showConfirmDialog(ui_, std::move(question));
  const std::optional<bool> confirmed = co_await std::move(asking);
  if (!self || confirmed != true) co_return;
  // Deletion is under way from here on; leave() only waits for it and deals with its outcome.
  QCoro::Task<void> deleting = state_.deleteAccountOnline(account_);
  QCoro::Task<void> leaving = leave(std::move(deleting));
  co_await std::move(leaving);
}

// Sees a running close or delete through to its end. A lack of network leaves the page open with a
// message, and another failure is rethrown to the calling task. The page may go during the wait,
// so what is needed afterwards is put into locals first.
QCoro::Task<void> AccountInfoModel::leave(QCoro::Task<void> action) {
  QPointer<AccountInfoModel> self(this);
  // Taken first: the pane is cleared even when this page is gone by then.
  QPointer<HomeModel> home = home_;
  // ui_ is a member of the page, so it must not be read after the wait; the local reference can
  // be.
  UiHost& ui = ui_;
  QCoro::Task<void> running = withProgress(ui, std::move(action));
  const std::exception_ptr failure = (co_await outcomeOf(std::move(running))).failure;
  if (failure) {
    if (const std::optional<QString> text = offlineMessage(failure)) {
      if (self) showSnack(ui, *text);
      co_return;
    }
    // Not shown on the page; the caller's log line records it.
    std::rethrow_exception(failure);
  }
  if (home) home->close();
  // self is tested after close(), so the signal is skipped if the page went with the pane.
  if (self) emit self->left();
}

void AccountInfoModel::openQr() {
  // Without a home model there is nowhere to open the pane, and the request is dropped.
  if (home_) home_->open({QStringLiteral("settings"), QStringLiteral("qr")});
}

void AccountInfoModel::openInfo() {
  if (home_) home_->open({QStringLiteral("account-info"), account_->keys.uid});
}

void AccountInfoModel::openBackupCreate() {
  if (home_) home_->open(backupCreateKey(account_->keys.uid));
}

void AccountInfoModel::openBackupRecords() {
  if (home_) home_->open(backupRecordsKey(account_->keys.uid));
}

}  // namespace velaro::app

#include "moc_account_info_model.cpp"
