#pragma once

#include "chat_fixture.h"
#include "fake_pane_outbox.h"

// Messages of a friend for the desktop chat's tests, received through the
// state as the engine hands them over.
namespace velaro::app::testing {

class DesktopChatTest : public ChatTest {
 protected:
  DesktopChatTest() {
    peer_->nickname = QStringLiteral("Bob");
    peer_->markChanged();
    amy_ = addFriend(*account_, QStringLiteral("S-amy"));
    amy_->nickname = QStringLiteral("Amy");
    amy_->markChanged();
  }

  // Message n of the friend, sent at the clock's present; in the notice
  // thread when a notice id is given.
  static models::Message fromFriend(int n, const QString& text, qint64 atMs, const QString& notice = {}) {
    return models::Message(
        models::Message::Fields{.id = idOf(n), .at = models::timeFromMilliseconds(atMs), .text = text, .notice = notice});
  }
  void receive(const FriendPtr& from, int n, const QString& text = QStringLiteral("hi"), const QString& notice = {}) {
    clock_.advance(1000);
    await(state().receiveMessage(account_, from, fromFriend(n, text, clock_.nowMs(), notice), false));
  }

  FriendPtr amy_;
  FakePaneOutbox outbox_;
};

}  // namespace velaro::app::testing
