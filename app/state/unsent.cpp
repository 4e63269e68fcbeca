#include <algorithm>

#include "network/error_text.h"
#include "relay_client/transient.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/messaging/direct_messaging.h"
#include "state/app_state.h"
#include "state/conversations/failure_scopes.h"
#include "state/conversations/message_lookup.h"

// The texts of 1:1 chats kept on disk until the relay answered: written
// before the request goes out, dropped once the relay took the text or
// refused it. A text left behind by a crash, or one the relay did not answer,
// goes again with the same id at the next start or on coming back; the relay
// stores one copy per id and the friend drops one already seen.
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

}  // namespace

QList<UnsentText> AppState::unsentTexts(const models::SubAccount& account) const {
  const auto found = _unsent.find(&account);
  return found == _unsent.end() ? QList<UnsentText>() : found->second;
}

QCoro::Task<void> AppState::_loadUnsent(AccountPtr account) {
  models::MasterAccount& identity = account->master();
  try {
    QCoro::Task<std::optional<models::Json>> reading =
        store.loadSideFile(SideFile::unsentTexts, identity.id, account->keys.uid, identity.localKey);
    const std::optional<models::Json> json = co_await std::move(reading);
    if (json) _unsent[account.get()] = unsentTextsFromJson(*json);
  } catch (...) {
    relayLog(QStringLiteral("load unsent texts failed: ") + logType(std::current_exception()));
  }
}

QCoro::Task<void> AppState::_saveUnsent(AccountPtr account) {
  const models::Json json = unsentTextsToJson(unsentTexts(*account));
  QCoro::Task<void> saving = store.saveSideFile(SideFile::unsentTexts, account->master().id, account->keys.uid,
                                                account->master().localKey, json);
  co_await logTypeOnFailure(std::move(saving), QStringLiteral("save unsent texts failed: "));
}

QCoro::Task<void> AppState::_keepUnsent(AccountPtr account, UnsentText text) {
  _unsent[account.get()].append(std::move(text));
  co_await _saveUnsent(account);
}

QCoro::Task<void> AppState::_dropUnsent(AccountPtr account, QString id) {
  const auto found = _unsent.find(account.get());
  if (found == _unsent.end()) co_return;
  if (found->second.removeIf([&](const UnsentText& text) { return text.copy.id() == id; }) == 0) co_return;
  co_await _saveUnsent(account);
}

QCoro::Task<bool> AppState::_postUnsent(AccountPtr account, FriendPtr contact, UnsentText text) {
  const models::Message& copy = text.copy;
  messaging::TextSend send{.id = copy.id(),
                           .text = copy.text(),
                           .card = copy.card(),
                           .link = copy.link(),
                           .linkAuth = text.linkAuth,
                           .location = copy.location(),
                           .noticeId = copy.notice(),
                           .pin = text.pin,
                           .tsMs = text.sentMs,
                           .burnTtl = copy.burnTtl(),
                           .replyTo = copy.reply()};
  _posting.insert(copy.id());
  std::exception_ptr failure;
  try {
    QCoro::Task<QString> sending = direct().send.sendText(account, contact, std::move(send));
    co_await std::move(sending);
  } catch (...) {
    failure = std::current_exception();
  }
  _posting.remove(copy.id());
  if (!failure) co_return true;
  if (!unsentMayGoLater(failure)) std::rethrow_exception(failure);
  relayLog(QStringLiteral("text kept for later: ") + logType(failure));
  co_return false;
}

QCoro::Task<void> AppState::resendUnsent() {
  // One pass at a time: a second would post the same texts alongside.
  if (_resending || !master) co_return;
  _resending = true;
  const QList<AccountPtr> accounts = master->subs;
  for (const AccountPtr& account : accounts) {
    if (account->closed) continue;
    for (const UnsentText& text : unsentTexts(*account)) {
      if (text.refusal.isEmpty() && !_posting.contains(text.copy.id())) co_await _resendUnsent(account, text);
    }
  }
  _resending = false;
}

QCoro::Task<void> AppState::retryUnsent(AccountPtr account, QString id) {
  const QList<UnsentText> texts = unsentTexts(*account);
  const auto found = std::ranges::find(texts, id, [](const UnsentText& text) { return text.copy.id(); });
  if (found == texts.end() || _posting.contains(id)) co_return;
  UnsentText text = *found;
  text.refusal.clear();
  co_await _resendUnsent(account, std::move(text));
}

QCoro::Task<void> AppState::_resendUnsent(AccountPtr account, UnsentText text) {
  const QString id = text.copy.id();
  const FriendPtr contact = unsentRecipient(*account, text.friendSid);
  if (!contact) {
    // The friend and the chat are gone; there is nowhere to show the text.
    relayLog(QStringLiteral("unsent text to a removed friend dropped"));
    co_await _dropUnsent(account, id);
    co_return;
  }
  const ConversationPtr conversation = conversationWith(account, contact);
  // Shown once, whether or not the first attempt reached the relay.
  bool logged = true;
  if (!findMessage(*conversation, id)) {
    QCoro::Task<bool> showing = _showSent(account, conversation, text.copy,
                                          text.pin ? std::optional(text.sentMs) : std::nullopt, false);
    logged = co_await std::move(showing);
  }
  const Attempt<bool> posted = co_await attempted(_postUnsent(account, contact, text));
  if (posted.value) {
    if (*posted.value && logged) co_await _dropUnsent(account, id);
    co_return;
  }
  // Refused: the copy stays in the chat and the text waits for a retry.
  relayLog(QStringLiteral("unsent text refused: ") + logType(posted.failure));
  QList<UnsentText>& texts = _unsent[account.get()];
  for (UnsentText& kept : texts) {
    if (kept.copy.id() == id) kept.refusal = errorText(posted.failure);
  }
  notifyListeners();
  co_await _saveUnsent(account);
}

}  // namespace velaro::app
