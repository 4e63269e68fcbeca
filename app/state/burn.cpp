#include "runtime/detached.h"
#include "services/messaging/direct_messaging.h"
#include "state/app_state.h"
#include "state/conversations/burn_rules.h"
#include "state/conversations/failure_scopes.h"
#include "state/conversations/message_lookup.h"

// Burn after reading: a received message burns a fixed time after it was
// first opened, a sent one a day after it was sent; the sender learns of the
// first through a "burned" receipt.
namespace velaro::app {

QCoro::Task<void> AppState::openBurn(AccountPtr account, FriendPtr contact, models::Message message) {
  const ConversationPtr conversation = conversationWith(account, contact);
  const models::Message* found = findMessage(*conversation, message.id());
  if (!found || found->out() || found->burnTtl() <= 0 || found->burned()) co_return;
  models::Message opened = *found;
  if (!opened.openedAt()) {
    const models::Message unopened = opened;
    opened = unopened.toOpened(_now());
    QCoro::Task<bool> replacing = _replace(account, conversation, unopened, opened);
    co_await logTypeOnFailure(discardResult(std::move(replacing)), QStringLiteral("save opened burn failed: "));
  }
  _scheduleBurn(opened);
}

void AppState::_scheduleBurn(const models::Message& message) {
  const std::optional<qint64> delayMs = burnDelayMs(message, _now());
  if (!delayMs || _burnTimers.contains(message.id())) return;
  const QString id = message.id();
  _burnTimers[id] = clock_.startTimer(*delayMs, [this, id] {
    startDetached(_burnSweep(), QStringLiteral("burn sweep"));
    _burnTimers.erase(id);
  });
}

QCoro::Task<void> AppState::_burnSweep() {
  QCoro::Task<void> sweeping = burnDue();
  co_await logTypeOnFailure(std::move(sweeping), QStringLiteral("burn sweep failed: "));
}

QCoro::Task<void> AppState::burnDue() {
  const models::Time now = _now();
  const QList<MasterPtr> identities = masters;
  for (const MasterPtr& identity : identities) {
    const QList<AccountPtr> accounts = identity->subs;
    for (const AccountPtr& account : accounts) {
      const QList<ConversationPtr> conversations = account->conversations;
      for (const ConversationPtr& conversation : conversations) {
        QList<models::Message> burning;
        for (const models::Message& message : conversation->messages) {
          if (message.burnTtl() > 0 && !message.burned()) burning.append(message);
        }
        for (const models::Message& message : burning) {
          QCoro::Task<void> ending = _burnOne(account, conversation, message, now);
          if (co_await logTypeOnFailure(std::move(ending), QStringLiteral("burn failed: "))) continue;
          if (!_burnRetryTimer.isActive()) {
            _burnRetryTimer =
                clock_.startTimer(burnRetryMs, [this] { startDetached(_burnSweep(), QStringLiteral("burn sweep")); });
          }
        }
      }
    }
  }
}

QCoro::Task<void> AppState::_burnOne(AccountPtr account, ConversationPtr conversation, models::Message message,
                                     models::Time now) {
  switch (burnStepAt(message, now)) {
    case BurnStep::burnViewed:
      co_await _burnLocal(account, conversation, message, models::BurnEnd::viewed, !conversation->peer->demo);
      co_await _sendBurnReceipts(account, conversation);
      break;
    case BurnStep::arm:
      // Timers are not stored: after a restart the sweep arms them again.
      _scheduleBurn(message);
      break;
    case BurnStep::burnExpired:
      co_await _burnLocal(account, conversation, message, models::BurnEnd::expired);
      break;
    case BurnStep::keep:
      break;
  }
}

QCoro::Task<void> AppState::_burnLocal(AccountPtr account, ThreadPtr thread, models::Message message,
                                       models::BurnEnd end, bool receiptPending) {
  thread->pins.remove(message.id());
  const std::optional<PinOpened> opened = _takePinOpened(message.id());
  const models::Message stub = message.toBurned(end, receiptPending);
  const bool replaced = co_await _replace(account, thread, message, stub);
  if (!replaced) co_return;
  std::optional<MediaInfo> media = message.media();
  if (!media && opened) media = opened->media;
  co_await _deleteCachedBlob(account, std::move(media));
}

QCoro::Task<void> AppState::_sendBurnReceipts(AccountPtr account, ConversationPtr conversation) {
  const QList<QString> ids = pendingBurnReceipts(*conversation);
  if (ids.isEmpty()) co_return;
  const FriendPtr peer = conversation->peer;
  if (!account->friends.contains(peer)) co_return;
  QCoro::Task<void> sending = discardResult(direct().send.sendBurnedReceipt(account, peer, ids));
  if (!co_await logTypeOnFailure(std::move(sending), QStringLiteral("send burned receipt failed: "))) co_return;
  const QSet<QString> delivered(ids.begin(), ids.end());
  for (models::Message& message : conversation->messages) {
    if (delivered.contains(message.id()) && message.receiptPending() && message.burned()) {
      message = message.toBurned(*message.burned());
    }
  }
  notifyListeners();
  QCoro::Task<void> rewriting = _rewrite(account, conversation);
  co_await logTypeOnFailure(std::move(rewriting), QStringLiteral("save burned receipts failed: "));
}

QCoro::Task<void> AppState::retryBurnReceipts() {
  const QList<MasterPtr> identities = masters;
  for (const MasterPtr& identity : identities) {
    const QList<AccountPtr> accounts = identity->subs;
    for (const AccountPtr& account : accounts) {
      if (account->closed) continue;
      const QList<ConversationPtr> conversations = account->conversations;
      for (const ConversationPtr& conversation : conversations) co_await _sendBurnReceipts(account, conversation);
    }
  }
}

QCoro::Task<void> AppState::receiveBurned(AccountPtr account, FriendPtr contact, QList<QString> ids) {
  if (!_fromFriend(*account, contact)) co_return;
  const ConversationPtr conversation = _conversationOf(*account, contact);
  if (!conversation) co_return;
  QSet<QString> seen;
  for (const QString& id : ids) {
    if (seen.contains(id)) continue;
    seen.insert(id);
    const models::Message* found = findMessage(*conversation, id);
    if (!found || !found->out() || found->burnTtl() <= 0 || found->burned()) continue;
    // The sender's copy stays until its own day is up; only the relay's goes.
    std::optional<MediaInfo> media = found->media();
    co_await _deleteRelayBlob(account, contact, std::move(media), id);
  }
}

}  // namespace velaro::app
