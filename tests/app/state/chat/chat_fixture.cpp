/*
 * Sets up one identity, account and friend for chat tests and gives them numbered ids, messages
 * and a restart. The three pointers belong to the present state, so reload fetches them again and
 * conversations taken before it must not be used after.
 */
#include "chat_fixture.h"

#include <QCoreApplication>

#include "support/run_until.h"

namespace velaro::app::testing {

ChatTest::ChatTest() {
  identity_ = addIdentity("m1");
  account_ = addAccount(*identity_, "u1");
  peer_ = addFriend(*account_, "S-peer");
  state().setCurrent(account_);
  await(state().flush());
}

// Pads n with zeros to twelve decimal digits: idOf(1) ends in 000000000001.
QString ChatTest::idOf(int n) { return QStringLiteral("01890000-0000-7000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

models::Message ChatTest::incoming(int n, const QString& text) const {
  return models::Message(
      models::Message::Fields{.id = idOf(n), .at = models::timeFromMilliseconds(clock_.nowMs()), .text = text});
}

ConversationPtr ChatTest::chat() { return state().conversationWith(account_, peer_); }

void ChatTest::reload() {
  // Work under way and changes not yet written have to finish first, because the restarted state
  // knows only what the store holds.
  settle();
  await(state().flush());
  restart();
  identity_ = state().masters().first();
  account_ = identity_->subs.first();
  peer_ = account_->friends.first();
}

bool ChatTest::until(const std::function<bool()>& condition) { return velaro::testing::runUntil(condition); }

qsizetype ChatTest::loggedLines() {
  const ConversationPtr conversation = chat();
  return await(store_->loadMessages("m1", account_->keys.uid, conversation->storeKey(), *conversation->hk)).size();
}

QList<models::Message> ChatTest::storedMessages() {
  reload();
  return chat()->messages();
}

}  // namespace velaro::app::testing
