/*
 * Holds the coroutines that ask, act on the state and report, with the lookups the backup pages
 * share. A backup or deletion waits for its dialog and goes on only after a yes and while the page
 * still exists. Once the state call is under way, a page that goes only costs the snack. The
 * coroutines take accounts, ids and chats by value, because the caller's own may be gone when they
 * resume.
 */
#include "screens/backup/backup_routines.h"

#include <algorithm>

#include "chat/message_tests.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "state/conversations/failure_scopes.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// A template because conversations and groups are different types that both offer messages(). One
// message that can be answered is enough, and a chat without messages is left out.
template <class Chat>
bool offered(const Chat& chat) {
  return std::ranges::any_of(chat->messages(), [](const models::Message& message) { return chat::canReplyTo(message); });
}

// The question of both deletions: "取消" and a destructive "删除".
QCoro::Task<std::optional<bool>> askDelete(UiHost& ui, QString question) {
  ConfirmRequest request{.content = std::move(question), .confirmLabel = t(QStringLiteral("删除")), .destructive = true};
  co_return co_await showConfirmDialog(ui, std::move(request));
}

// Whether the deletion went through; a failure is told on the page.
QCoro::Task<bool> deleted(BackupScreen screen, QCoro::Task<void> deleting) {
  // The exception ends here, so the caller gets false instead of a throw, also when the page is
  // gone and no text can be shown.
  std::exception_ptr failure;
  try {
    co_await std::move(deleting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && screen.page) showSnack(screen.ui, errorText(failure));
  co_return !failure;
}

// The result points into the account's own list, so it must not be used after a wait, during which
// the list may change. An unknown id gives null.
const models::ChatBackup* backupOf(const models::SubAccount& account, const QString& backupId) {
  const auto found = std::ranges::find_if(account.backups, [&](const auto& backup) { return backup.id == backupId; });
  return found == account.backups.end() ? nullptr : &*found;
}

}  // namespace

QList<ThreadPtr> backupableThreads(const models::SubAccount& account) {
  QList<ThreadPtr> chats;
  for (const ConversationPtr& conversation : account.conversations) {
    if (offered(conversation)) chats.append(conversation);
  }
  for (const GroupPtr& group : account.groups) {
    if (offered(group)) chats.append(group);
  }
  return chats;
}

QList<models::Message> filterBackupMessages(const QList<models::Message>& messages, const QString& search) {
  // "  Foto " becomes "foto" and so finds a file named "FOTOS.zip". A search of spaces alone
  // counts as empty and keeps the whole list.
  const QString query = search.trimmed().toLower();
  if (query.isEmpty()) return messages;
  QList<models::Message> found;
  for (const models::Message& message : messages) {
    const bool inText = message.text().toLower().contains(query);
    const bool inName = message.media() && message.media()->name.toLower().contains(query);
    // One test for both places, so a message that matches in its text and its file name is added
    // once.
    if (inText || inName) found.append(message);
  }
  return found;
}

QString backupSenderName(const models::SubAccount& account, const QString& sid) {
  for (const FriendPtr& contact : account.friends) {
    // The first friend with this SID settles the name, and the groups are not asked any more.
    if (contact->sid == sid) return contact->displayName(t(QStringLiteral("未知用户")));
  }
  for (const GroupPtr& group : account.groups) {
    const QString* learnt = group->names.find(sid);
    // An empty learnt name does not count, so a later group can still supply one.
    if (learnt && !learnt->isEmpty()) return *learnt;
  }
  return t(QStringLiteral("未知用户"));
}

QCoro::Task<std::optional<bool>> runBackup(BackupScreen screen, AccountPtr source, AccountPtr target,
                                           QList<ThreadPtr> chats, std::function<void()> onStart) {
  // Read once before the dialog, so the question and the success snack give the same name even if
  // it changes in between.
  const QString name = target->username();
  ConfirmRequest question{
      .title = t(QStringLiteral("备份到 {p0}？"), {{QStringLiteral("p0"), name}}),
      .content = t(QStringLiteral("选中的聊天记录会移到 {p0} 的\"备份记录\"里，只能查看，不能回复；"
                                  "当前账号下不再显示这些记录。好友关系和之后的新消息不受影响。"),
                   {{QStringLiteral("p0"), name}}),
      .confirmLabel = t(QStringLiteral("备份"))};
  const std::optional<bool> answer = co_await showConfirmDialog(screen.ui, std::move(question));
  // The comparison with true covers both a no and a dialog that ended without an answer.
  if (answer != true || !screen.page) co_return std::nullopt;
  // Called without a test, so the caller has to pass a callable: an empty std::function would
  // throw here, before a chat is moved.
  onStart();
  QCoro::Task<std::int64_t> moving = screen.state.backupChats(source, target, chats);
  const Attempt<std::int64_t> outcome = co_await attempted(std::move(moving));
  if (outcome.failure) {
    if (screen.page) {
      showSnack(screen.ui, t(QStringLiteral("备份失败：{p0}"), {{QStringLiteral("p0"), errorText(outcome.failure)}}));
    }
    // Returned even when the page is gone, so a caller can still tell a failure from a question
    // that was not confirmed.
    co_return false;
  }
  if (screen.page) {
    showSnack(screen.ui, t(QStringLiteral("已备份 {p0} 条记录到 {p1}"),
                           {{QStringLiteral("p0"), QString::number(*outcome.value)}, {QStringLiteral("p1"), name}}));
  }
  co_return true;
}

QCoro::Task<bool> deleteBackupThread(BackupScreen screen, AccountPtr account, QString backupId, QString peer) {
  const std::optional<bool> answer =
      co_await askDelete(screen.ui, t(QStringLiteral("删除这个会话的备份记录？删除后无法恢复。")));
  // false stands for a refusal here and for a failed deletion below; the caller only learns that
  // the chat was not deleted.
  if (answer != true || !screen.page) co_return false;
  QCoro::Task<void> deleting = screen.state.deleteBackupThread(account, backupId, peer);
  co_return co_await deleted(screen, std::move(deleting));
}

QCoro::Task<void> deleteBackup(BackupScreen screen, AccountPtr account, QString backupId) {
  // Needed only for the name in the question, which is copied before the first wait. The deletion
  // itself goes by id, so it does not depend on this pointer still being valid. With an unknown id
  // no question is asked.
  const models::ChatBackup* backup = backupOf(*account, backupId);
  if (!backup) co_return;
  const QString question =
      t(QStringLiteral("删除来自 {p0} 的全部备份记录？删除后无法恢复。"), {{QStringLiteral("p0"), backup->sourceName}});
  const std::optional<bool> answer = co_await askDelete(screen.ui, question);
  if (answer != true || !screen.page) co_return;
  QCoro::Task<void> deleting = screen.state.deleteBackup(account, backupId);
  co_await deleted(screen, std::move(deleting));
}

}  // namespace velaro::app
