#pragma once

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

#include "app_state_fixture.h"
#include "runtime/pending.h"

// The application state's fixture with what the identity, friend and invite
// tests share: real device keys, requests that need the relay to answer, and
// awaiting work while the silent relay's time limit passes in virtual time.
namespace velaro::app::testing {

class IdentityStateTest : public AppStateTest {
 protected:
  // Real device keys for the account's SID, as its registration leaves them.
  static void giveDeviceKeys(models::SubAccount& account);
  // A request whose answer has to go through the relay.
  static models::FriendRequest introducedRequest(const QString& sid, const QString& reqId);
  static models::FriendRequest plainRequest(const QString& sid, const QString& reqId);
  // Runs the event loop until the condition holds, advancing the virtual
  // clock by a second at a time while a relay request hangs; false when
  // the condition does not hold within 120 s of virtual time.
  bool runUntil(const std::function<bool()>& condition);
  // The task's value, or its failure rethrown, with the clock moved on while
  // it waits (so a silent relay's requests time out).
  template <class T>
  T awaitAdvancing(QCoro::Task<T> task);
  // The relay requests whose path contains the text.
  int requestsTo(const QString& pathPart) const;
  // Puts a database file that does not open where the words' identity keeps
  // its own, so that adding the identity fails to open it.
  void spoilDatabaseOf(const QList<QString>& words);
  // A file where stored data that does not open would be moved aside, so
  // that moving it fails; unblockKeepingAside() takes it away again.
  void blockKeepingAside();
  void unblockKeepingAside();
};

template <class T>
T IdentityStateTest::awaitAdvancing(QCoro::Task<T> task) {
  const Pending<T> pending = Pending<T>::of(std::move(task));
  // Awaiting a task that never ends would hang the test instead of failing it.
  if (!runUntil([&] { return pending.isDone(); })) throw std::runtime_error("the task did not end");
  return await(pending.result());
}

// The message of the failure, or "" when it is not one of the app's.
QString failureText(const std::exception_ptr& failure);
// The class name of the app failure the call throws, or "none".
template <class Call>
QString thrownClass(Call&& call) {
  try {
    call();
  } catch (const BindingsFailure& failure) {
    return QString::fromLatin1(failure.className());
  } catch (const std::exception& failure) {
    return QString::fromLatin1(failure.what());
  }
  return QStringLiteral("none");
}

}  // namespace velaro::app::testing
