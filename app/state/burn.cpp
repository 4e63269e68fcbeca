/*
 * Opening a message stamps it and arms a timer, and the timer starts a sweep over all accounts.
 * The sweep asks burnStepAt what each unburned burn message needs and acts through burnOne and
 * burnLocal. A burned message stays behind as a stub, and its pending receipt flag lets
 * retryBurnReceipts find it again when sending failed. burnTimers_ holds one timer per message id,
 * burnRetryTimer_ a single one for sweeps in which a burn failed.
 */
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

// Works from the stored message, as the one passed in may be out of date. A message opened before
// keeps its first opening time, so opening it again does not prolong its life. If saving the stamp
// fails, that is logged and the timer is still armed from the stamped copy.
QCoro::Task<void> AppState::openBurn(AccountPtr account, FriendPtr contact, models::Message message) {
  const ConversationPtr conversation = conversationWith(account, contact);
  const models::Message* found = findMessage(*conversation, message.id());
  if (!found || found->out() || found->burnTtl() <= 0 || found->burned()) co_return;
  models::Message opened = *found;
  if (!opened.openedAt()) {
    const models::Message unopened = opened;
    opened = unopened.toOpened(timeNow());
    QCoro::Task<bool> replacing = replaceMessage(account, conversation, unopened, opened);
    co_await logTypeOnFailure(discardResult(std::move(replacing)), QStringLiteral("save opened burn failed: "));
  }
  scheduleBurn(opened);
}

void AppState::scheduleBurn(const models::Message& message) {
  const std::optional<qint64> delayMs = burnDelayMs(message, timeNow());
  // Without a burn time there is nothing to wait for, and an id that already has a timer keeps it,
  // so repeated sweeps do not stack timers.
  if (!delayMs || burnTimers_.contains(message.id())) return;
  const QString id = message.id();
  // The callback holds its own copy of the id, since the message reference may be gone when it
  // fires. It sweeps everything due, not this message alone.
  burnTimers_[id] = clock_.startTimer(*delayMs, [this, id] {
    startDetached(burnSweep(), QStringLiteral("burn sweep"));
    burnTimers_.erase(id);
  });
}

QCoro::Task<void> AppState::burnSweep() {
  QCoro::Task<void> sweeping = burnDue();
  co_await logTypeOnFailure(std::move(sweeping), QStringLiteral("burn sweep failed: "));
}

// Lists are copied before they are walked, because each burn waits and they may change meanwhile.
// The candidates are gathered first for a like reason: burnOne replaces messages in the
// conversation being read. One value of now judges them all, and a burn that fails does not stop
// the rest.
QCoro::Task<void> AppState::burnDue() {
  const models::Time now = timeNow();
  const QList<MasterPtr> identities = masters_;
  for (const MasterPtr& identity : identities) {
    const QList<AccountPtr> accounts = identity->subs;
    for (const AccountPtr& account : accounts) {
      const QList<ConversationPtr> conversations = account->conversations;
      for (const ConversationPtr& conversation : conversations) {
        QList<models::Message> burning;
        for (const models::Message& message : conversation->keyMessages()) {
          if (message.burnTtl() > 0 && !message.burned()) burning.append(message);
        }
        for (const models::Message& message : burning) {
          QCoro::Task<void> ending = burnOne(account, conversation, message, now);
          if (co_await logTypeOnFailure(std::move(ending), QStringLiteral("burn failed: "))) continue;
          // Several failures in one sweep share a single retry.
          if (!burnRetryTimer_.isActive()) {
            burnRetryTimer_ =
                clock_.startTimer(burnRetryMs, [this] { startDetached(burnSweep(), QStringLiteral("burn sweep")); });
          }
        }
      }
    }
  }
}

QCoro::Task<void> AppState::burnOne(AccountPtr account, ConversationPtr conversation, models::Message message,
                                     models::Time now) {
  switch (burnStepAt(message, now)) {
    case BurnStep::burnViewed:
      // The receipt flag is set in the stub before anything is sent, so a send that fails can be
      // made up for later. A demo peer gets no flag.
      co_await burnLocal(account, conversation, message, models::BurnEnd::viewed, !conversation->peer->demo);
      co_await sendBurnReceipts(account, conversation);
      break;
    case BurnStep::arm:
      // Timers are not stored: after a restart the sweep arms them again.
      scheduleBurn(message);
      break;
    case BurnStep::burnExpired:
      co_await burnLocal(account, conversation, message, models::BurnEnd::expired);
      break;
    case BurnStep::keep:
      break;
  }
}

// The stub has to be in place before the cached file goes: if the replacement reports false, the
// file is left alone. When the message itself has no media, the one from takePinOpened is used,
// which is why that is fetched up front.
QCoro::Task<void> AppState::burnLocal(AccountPtr account, ThreadPtr thread, models::Message message,
                                       models::BurnEnd end, bool receiptPending) {
  thread->pins.remove(message.id());
  const std::optional<PinOpened> opened = takePinOpened(message.id());
  const models::Message stub = message.toBurned(end, receiptPending);
  const bool replaced = co_await replaceMessage(account, thread, message, stub);
  if (!replaced) co_return;
  std::optional<MediaInfo> media = message.media();
  if (!media && opened) media = opened->media;
  co_await deleteCachedBlob(account, std::move(media));
}

// Sends one batch for the whole conversation, not just for the message burned last. Ids over the
// batch limit keep their flag and wait for another call, as do all of them when the send fails or
// the peer is no longer a friend.
QCoro::Task<void> AppState::sendBurnReceipts(AccountPtr account, ConversationPtr conversation) {
  const QList<QString> ids = pendingBurnReceipts(*conversation);
  if (ids.isEmpty()) co_return;
  const FriendPtr peer = conversation->peer;
  if (!account->friends.contains(peer)) co_return;
  QCoro::Task<void> sending = discardResult(direct().send.sendBurnedReceipt(account, peer, ids));
  if (!co_await logTypeOnFailure(std::move(sending), QStringLiteral("send burned receipt failed: "))) co_return;
  const QSet<QString> delivered(ids.begin(), ids.end());
  // The messages are looked through afresh after the wait, and only ids that were in this batch
  // are changed. A receipt that became pending during the send keeps its flag.
  for (models::Message& message : conversation->messages()) {
    if (delivered.contains(message.id()) && message.receiptPending() && message.burned()) {
      message = message.toBurned(*message.burned());
    }
  }
  notifyListeners();
  QCoro::Task<void> rewriting = rewriteLog(account, conversation);
  co_await logTypeOnFailure(std::move(rewriting), QStringLiteral("save burned receipts failed: "));
}

// Goes through the conversations one after another. A failed send is logged inside
// sendBurnReceipts, so the next conversation still gets its turn.
QCoro::Task<void> AppState::retryBurnReceipts() {
  const QList<MasterPtr> identities = masters_;
  for (const MasterPtr& identity : identities) {
    const QList<AccountPtr> accounts = identity->subs;
    for (const AccountPtr& account : accounts) {
      if (account->closed) continue;
      const QList<ConversationPtr> conversations = account->conversations;
      for (const ConversationPtr& conversation : conversations) co_await sendBurnReceipts(account, conversation);
    }
  }
}

QCoro::Task<void> AppState::receiveBurned(AccountPtr account, FriendPtr contact, QList<QString> ids) {
  if (!fromFriend(*account, contact)) co_return;
  const ConversationPtr conversation = conversationOf(*account, contact);
  if (!conversation) co_return;
  QSet<QString> seen;
  // A repeated id is handled once: of ids 1, 1, 2 the second is dropped. Ids that do not name an
  // unburned burn message sent from here are passed over, so a receipt cannot touch other
  // messages.
  for (const QString& id : ids) {
    if (seen.contains(id)) continue;
    seen.insert(id);
    const models::Message* found = findMessage(*conversation, id);
    if (!found || !found->out() || found->burnTtl() <= 0 || found->burned()) continue;
    // The sender's copy stays until its own day is up; only the relay's goes.
    std::optional<MediaInfo> media = found->media();
    co_await deleteRelayBlob(account, contact, std::move(media), id);
  }
}

}  // namespace velaro::app
