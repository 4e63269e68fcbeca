#include <algorithm>

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "relay_client/transient.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/group/group_messenger.h"
#include "state/app_state.h"
#include "state/conversations/failure_scopes.h"
#include "state/conversations/message_lookup.h"

// The non-media sends of 1:1 chats and groups kept on disk until the relay
// answered: written before the request goes out, dropped once the relay took
// the send (and what it shows is saved) or refused it. A send left behind by a
// crash, or one the relay did not answer, goes again with the same id at the
// next start or on coming back; the relay stores one copy per id and the
// friend drops one already seen.
namespace velaro::app {
namespace {

// The relay did not answer, or the device is off line: the text may go later.
bool unsentMayGoLater(const std::exception_ptr& failure) {
  return isTransient(failure) || isConnectionError(failure);
}

FriendPtr unsentRecipient(const models::SubAccount& account, const QString& sid) {
  const auto found = std::ranges::find(account.friends, sid, [](const FriendPtr& contact) { return contact->sid; });
  return found == account.friends.end() ? nullptr : *found;
}

GroupPtr unsentGroup(const models::SubAccount& account, const QString& gid) {
  const auto found = std::ranges::find(account.groups, gid, [](const GroupPtr& group) { return group->gid; });
  return found == account.groups.end() || (*found)->dropped ? nullptr : *found;
}

}  // namespace

QList<UnsentText> AppState::unsentTexts(const models::SubAccount& account) const {
  const auto found = unsent_.find(&account);
  return found == unsent_.end() ? QList<UnsentText>() : found->second;
}

std::optional<UnsentText> AppState::pendingText(const models::SubAccount& account, const QString& id) const {
  const auto found = unsent_.find(&account);
  if (found == unsent_.end() || taken_.contains(id)) return std::nullopt;
  for (const UnsentText& text : found->second) {
    if (text.kind == UnsentKind::message && !text.delivered && text.id == id) return text;
  }
  return std::nullopt;
}

QCoro::Task<void> AppState::loadUnsent(AccountPtr account) {
  QCoro::Task<std::optional<models::Json>> reading =
      loadSideFile(account, SideFile::unsentTexts, QStringLiteral("unsent texts"));
  if (const std::optional<models::Json> json = co_await std::move(reading))
    unsent_[account.get()] = unsentTextsFromJson(*json);
}

QCoro::Task<void> AppState::saveUnsent(AccountPtr account) {
  const models::Json json = unsentTextsToJson(unsentTexts(*account));
  QCoro::Task<void> saving = saveSideFile(account, SideFile::unsentTexts, json);
  co_await logTypeOnFailure(std::move(saving), QStringLiteral("save unsent texts failed: "));
}

QCoro::Task<void> AppState::keepUnsent(AccountPtr account, UnsentText text) {
  unsent_[account.get()].append(std::move(text));
  co_await saveUnsent(account);
}

QCoro::Task<void> AppState::dropUnsent(AccountPtr account, QString id) {
  taken_.remove(id);
  const auto found = unsent_.find(account.get());
  if (found == unsent_.end()) co_return;
  if (found->second.removeIf([&](const UnsentText& text) { return text.id == id; }) == 0) co_return;
  co_await saveUnsent(account);
}

QCoro::Task<QString> AppState::postUnsentOnce(AccountPtr account, UnsentText text) {
  if (!text.groupGid.isEmpty()) {
    const GroupPtr group = unsentGroup(*account, text.groupGid);
    if (!group) throw StateError(t(QStringLiteral("这个群已不能发消息")));
    QCoro::Task<QString> posting = postGroupUnsent(account, group, std::move(text));
    co_return co_await std::move(posting);
  }
  const FriendPtr contact = unsentRecipient(*account, text.friendSid);
  if (!contact) throw StateError(t(QStringLiteral("对方已不是好友")));
  QCoro::Task<QString> posting = postDirectUnsent(account, contact, std::move(text));
  co_return co_await std::move(posting);
}

QCoro::Task<bool> AppState::postUnsent(AccountPtr account, UnsentText text) {
  const QString id = text.id;
  posting_.insert(id);
  QCoro::Task<Attempt<QString>> posting = attempted(postUnsentOnce(account, std::move(text)));
  const Attempt<QString> posted = co_await std::move(posting);
  posting_.remove(id);
  if (!posted.failure) {
    // Its bubble no longer waits; the kept entry goes once the copy is logged.
    taken_.insert(id);
    notifyScreens();
    co_return true;
  }
  if (!unsentMayGoLater(posted.failure)) std::rethrow_exception(posted.failure);
  relayLog(QStringLiteral("send kept for later: ") + logType(posted.failure));
  co_return false;
}

QCoro::Task<std::optional<bool>> AppState::keepAndPost(AccountPtr account, UnsentText text) {
  const QString id = text.id;
  co_await keepUnsent(account, text);
  QCoro::Task<bool> posting = postUnsent(account, std::move(text));
  const std::optional<bool> posted = co_await recorded(std::move(posting), *this);
  if (!posted) co_await dropUnsent(account, id);
  co_return posted;
}

QCoro::Task<void> AppState::showPosted(AccountPtr account, ThreadPtr thread, models::Message copy,
                                        std::optional<std::int64_t> pinAtMs, bool delivered, bool tone) {
  const QString id = copy.id();
  QCoro::Task<bool> showing = showSent(account, std::move(thread), std::move(copy), pinAtMs, delivered && tone);
  const bool logged = co_await std::move(showing);
  // Kept while the log lacks the copy: after a crash the next start shows it.
  if (delivered && logged) co_await dropUnsent(account, id);
}

QCoro::Task<void> AppState::resendUnsent() {
  // One pass at a time: a second would post the same texts alongside.
  if (resending_ || !master_) co_return;
  resending_ = true;
  const QList<AccountPtr> accounts = master_->subs;
  for (const AccountPtr& account : accounts) {
    if (account->closed) continue;
    for (const UnsentText& text : unsentTexts(*account)) {
      if (text.refusal.isEmpty() && !posting_.contains(text.id)) co_await resendUnsentText(account, text);
    }
  }
  resending_ = false;
}

QCoro::Task<void> AppState::retryUnsent(AccountPtr account, QString id) {
  const QList<UnsentText> texts = unsentTexts(*account);
  const auto found = std::ranges::find(texts, id, &UnsentText::id);
  if (found == texts.end() || posting_.contains(id)) co_return;
  UnsentText text = *found;
  text.refusal.clear();
  // Its bubble waits again while it goes.
  for (UnsentText& kept : unsent_[account.get()]) {
    if (kept.id == id) kept.refusal.clear();
  }
  notifyScreens();
  co_await resendUnsentText(account, std::move(text));
}

ThreadPtr AppState::unsentThread(const AccountPtr& account, const UnsentText& text) {
  if (!text.groupGid.isEmpty()) return unsentGroup(*account, text.groupGid);
  const FriendPtr contact = unsentRecipient(*account, text.friendSid);
  return contact ? conversationWith(account, contact) : nullptr;
}

QCoro::Task<void> AppState::resendUnsentText(AccountPtr account, UnsentText text) {
  const QString id = text.id;
  const ThreadPtr thread = unsentThread(account, text);
  if (!thread) {
    // The friend or the group is gone, and with it the place to show the send.
    relayLog(QStringLiteral("unsent send to a removed chat dropped"));
    co_await dropUnsent(account, id);
    co_return;
  }
  // Shown once, whether or not the first attempt reached the relay; kept
  // while the log still lacks the copy.
  bool logged = true;
  if (text.kind == UnsentKind::message) {
    if (!findMessage(*thread, id)) {
      QCoro::Task<bool> showing =
          showSent(account, thread, text.copy, text.pin ? std::optional(text.sentMs) : std::nullopt, false);
      logged = co_await std::move(showing);
    } else {
      logged = !logRepairs_.needs(*thread);
    }
  }
  // A delivered one waits only for its copy to be logged.
  Attempt<bool> posted{.value = true};
  if (!text.delivered) {
    QCoro::Task<Attempt<bool>> posting = attempted(postUnsent(account, text));
    posted = co_await std::move(posting);
  }
  if (posted.value) {
    if (*posted.value && text.kind != UnsentKind::message) {
      QCoro::Task<bool> applying = applyCommand(account, thread, text);
      logged = co_await std::move(applying);
    }
    if (*posted.value && logged) co_await dropUnsent(account, id);
    co_return;
  }
  relayLog(QStringLiteral("unsent send refused: ") + logType(posted.failure));
  if (text.kind != UnsentKind::message) {
    noteCommandRefused(text, posted.failure);
    co_await dropUnsent(account, id);
    co_return;
  }
  // Refused: the copy stays in the chat and the text waits for a retry.
  QList<UnsentText>& texts = unsent_[account.get()];
  for (UnsentText& kept : texts) {
    if (kept.id == id) kept.refusal = errorText(posted.failure);
  }
  notifyListeners();
  co_await saveUnsent(account);
}

}  // namespace velaro::app
