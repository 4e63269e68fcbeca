/*
 * The page's choice of one target account and a list of chats is kept here and handed to
 * runBackup. State changes and user choices lead to refresh, which drops choices no longer on
 * offer, rebuilds both row lists and emits changed. The rows are only a picture of target_,
 * offered_ and selected_, so a choice has to be stored in those members before refresh runs. While
 * running_ is true, canRun refuses another backup.
 */
#include "screens/backup/backup_create_model.h"

#include <algorithm>

#include "backups/backup_rules.h"
#include "chat/avatar_map.h"
#include "chat/avatars.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/backup/backup_pane_keys.h"
#include "screens/backup/backup_routines.h"

namespace velaro::app {
namespace {

// A thread that is not a conversation must be a group: the cast to a reference throws
// std::bad_cast for anything else.
QVariantMap chatAvatar(const models::Thread& chat) {
  if (const auto* conversation = dynamic_cast<const models::Conversation*>(&chat)) {
    return avatarMap(chat::friendAvatar(*conversation->peer));
  }
  const auto& group = dynamic_cast<const models::Group&>(chat);
  return avatarMap({.seed = group.gid, .label = group.name});
}

}  // namespace

BackupCreateModel::BackupCreateModel(BackupPageServices services, AccountPtr source, QObject* parent)
    : QObject(parent),
      state_(services.state),
      ui_(services.ui),
      leave_(std::move(services.leave)),
      source_(std::move(source)),
      subscription_(services.state, [this] { refresh(); }) {
  offered_ = backupableThreads(*source_);
  // Everything on offer starts out chosen. refresh only removes from selected_, so a chat that
  // becomes available later appears unchosen.
  selected_ = offered_;
  refresh();
}

QString BackupCreateModel::selectAllLabel() const {
  return allChosen() ? t(QStringLiteral("取消全选")) : t(QStringLiteral("全选"));
}

bool BackupCreateModel::canRun() const { return !running_ && target_ && !selected_.isEmpty(); }

QString BackupCreateModel::runLabel() const {
  return running_ ? t(QStringLiteral("正在备份")) : t(QStringLiteral("备份"));
}

bool BackupCreateModel::allChosen() const {
  // This is true for an empty list as well; toggleAll rules that case out before it asks.
  return std::ranges::all_of(offered_, [&](const ThreadPtr& chat) { return selected_.contains(chat); });
}

// Null when the key matches no chat on offer, for instance when the chat dropped out since its row
// was drawn.
ThreadPtr BackupCreateModel::chatOf(const QString& chatKey) const {
  const auto found = std::ranges::find_if(offered_, [&](const ThreadPtr& chat) { return chat->storeKey() == chatKey; });
  return found == offered_.end() ? nullptr : *found;
}

void BackupCreateModel::refresh() {
  const QList<AccountPtr> targets = state_.backupTargets(source_);
  // A target that is no longer allowed is cleared, which also turns canRun off until another is
  // chosen.
  if (target_ && !targets.contains(target_)) target_.reset();
  QList<BackupRow> targetRows;
  for (const AccountPtr& account : targets) {
    targetRows.append({.key = account->keys.uid,
                       .kind = QStringLiteral("target"),
                       .title = account->username(),
                       .subtitle = account->note,
                       .avatar = avatarMap(chat::accountAvatar(*account)),
                       .chosen = account == target_});
  }
  targets_.setRows(std::move(targetRows));

  // The offer is renewed first because both the pruning of selected_ and the new rows are based on
  // it.
  offered_ = backupableThreads(*source_);
  // A chat that has nothing left to take is no longer chosen either.
  selected_.removeIf([&](const ThreadPtr& chat) { return !offered_.contains(chat); });
  QList<BackupRow> chatRows;
  for (const ThreadPtr& chat : offered_) {
    chatRows.append(
        {.key = chat->storeKey(),
         .kind = QStringLiteral("chat"),
         .title = backupPeerOf(*chat).name,
         .subtitle = t(QStringLiteral("{p0} 条"), {{QStringLiteral("p0"), QString::number(chat->messageCount())}}),
         .avatar = chatAvatar(*chat),
         .chosen = selected_.contains(chat)});
  }
  chats_.setRows(std::move(chatRows));
  emit changed();
}

void BackupCreateModel::chooseTarget(const QString& uid) {
  // The accounts are asked for anew, so the target comes from the current list. An unknown uid
  // leaves the earlier target in place.
  for (const AccountPtr& account : state_.backupTargets(source_)) {
    if (account->keys.uid == uid) target_ = account;
  }
  refresh();
}

void BackupCreateModel::toggleChat(const QString& chatKey) {
  const ThreadPtr chat = chatOf(chatKey);
  if (chat) setChatChosen(chatKey, !selected_.contains(chat));
}

void BackupCreateModel::setChatChosen(const QString& chatKey, bool chosen) {
  const ThreadPtr chat = chatOf(chatKey);
  // Stopping when nothing would change keeps a chat from being listed twice in selected_ and from
  // losing its place in the order.
  if (!chat || selected_.contains(chat) == chosen) return;
  // Chosen again, a chat goes to the end of the order.
  if (chosen) {
    selected_.append(chat);
  } else {
    selected_.removeAll(chat);
  }
  refresh();
}

void BackupCreateModel::toggleAll() {
  if (offered_.isEmpty()) return;
  if (allChosen()) {
    selected_.clear();
  } else {
    // Chats already chosen keep their place and the missing ones follow in the order offered: with
    // A, B, C on offer and only C chosen, the result is C, A, B.
    for (const ThreadPtr& chat : offered_) {
      if (!selected_.contains(chat)) selected_.append(chat);
    }
  }
  refresh();
}

void BackupCreateModel::run() {
  if (!canRun()) return;
  startDetached(runBackupNow(), QStringLiteral("back chats up"));
}

QCoro::Task<void> BackupCreateModel::runBackupNow() {
  QPointer<BackupCreateModel> self(this);
  // running_ turns true when runBackup calls this, not at the click itself.
  std::function<void()> onStart = [this] {
    running_ = true;
    emit changed();
  };
  QCoro::Task<std::optional<bool>> backingUp =
      runBackup({.state = state_, .ui = ui_, .page = this}, source_, target_, selected_, std::move(onStart));
  const std::optional<bool> outcome = co_await std::move(backingUp);
  // The model may have been destroyed during the wait, so no member is touched before this test.
  // No outcome leaves the page as it is.
  if (!self || !outcome) co_return;
  // After a success running_ stays true on the way out; after a failure it is cleared, so the user
  // can try again.
  if (*outcome) {
    back();
    co_return;
  }
  running_ = false;
  emit changed();
}

void BackupCreateModel::back() {
  // An empty std::function throws when called, so a page given no way out stays where it is.
  if (leave_) leave_(accountPageKey());
}

}  // namespace velaro::app

#include "moc_backup_create_model.cpp"
