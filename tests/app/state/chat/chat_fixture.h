#pragma once

#include <QString>
#include <functional>

#include "app_state_fixture.h"
#include "models/message.h"
#include "runtime/pending.h"

// One identity with one sub-account and a friend, for the tests of 1:1
// chats; ids are made in the form the engine passes on.
namespace velaro::app::testing {

class ChatTest : public AppStateTest {
 protected:
  ChatTest();

  // A message id; the same n gives the same id.
  static QString idOf(int n);
  // A message from the friend, sent at the clock's present.
  models::Message incoming(int n, const QString& text = QStringLiteral("hi")) const;
  // The conversation with the friend; created when missing.
  ConversationPtr chat();
  // After a restart: the account and friend of the new state.
  void reload();
  // Runs the event loop until the condition holds, for work started and not
  // awaited; false when it does not come to hold.
  static bool until(const std::function<bool()>& condition);
  // The records in the log of the friend's conversation now.
  qsizetype loggedLines();
  // The messages of the friend's conversation as a restarted state reads them.
  QList<models::Message> storedMessages();

  MasterPtr identity_;
  AccountPtr account_;
  FriendPtr peer_;
};

// The same with a demo friend: every command stays local, so each applies
// without a relay.
class DemoChatTest : public ChatTest {
 protected:
  DemoChatTest() {
    peer_->demo = true;
    peer_->markChanged();
  }
};

// For sends to several chats: the pause before each further send is 200 ms
// and noted, and runToEnd moves the clock through every pause.
class MultiSendTest : public ChatTest {
 protected:
  static constexpr qint64 gapMs = 200;
  MultiSendTest() {
    state().setMultiSendGap([this] {
      ++gapsTaken_;
      return gapMs;
    });
  }

  template <class T>
  T runToEnd(QCoro::Task<T> task) {
    const Pending<T> running = Pending<T>::of(std::move(task));
    int moved = 0;
    while (until([&] { return running.isDone() || gapsTaken_ > moved; }) && !running.isDone()) {
      moved = gapsTaken_;
      clock_.advance(gapMs);
    }
    EXPECT_TRUE(running.isDone());
    return await(running.result());
  }

  int gapsTaken_ = 0;
};

}  // namespace velaro::app::testing
