/*
 * Supplies the shared helpers behind the identity and invite tests: device keys and friend
 * requests made by the core, a wait loop, a count of relay requests, and ways to damage or block
 * stored files. runUntil() is the centre of it, since awaitAdvancing() relies on it to let silent
 * relay requests time out. It moves the virtual clock only while a request is unanswered, and
 * otherwise gives core calls real time to end.
 */
#include "identity_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "bindings/account.h"
#include "bindings/messaging.h"

namespace velaro::app::testing {

// The keys are made for the account's SID, so a test that changes the SID must do so before this
// call.
void IdentityStateTest::giveDeviceKeys(models::SubAccount& account) {
  account.setDevice(newDeviceKeys({.ik_seed = SecretBytes::copyOf(QByteArray(32, 9)), .sid = account.sid(), .created = 100}));
}

models::FriendRequest IdentityStateTest::plainRequest(const QString& sid, const QString& reqId) {
  return {.sid = sid, .reqId = reqId, .greeting = QStringLiteral("hi"), .username = sid};
}

models::FriendRequest IdentityStateTest::introducedRequest(const QString& sid, const QString& reqId) {
  const DeviceKeys peer = newDeviceKeys({.ik_seed = SecretBytes::copyOf(QByteArray(32, 8)), .sid = sid, .created = 100});
  // The friend key is made from the peer's device seed, so the peer's keys must exist first. The
  // introduction below then carries only public keys, dates and signatures, with the request's own
  // id.
  const FkKeys fk = newFk({.dk_seed = SecretBytes::copyOf(peer.dk_seed.view()), .sid = sid, .peer_sid = "x", .now = 100});
  models::FriendRequest request = plainRequest(sid, reqId);
  request.intro = Intro{.sid = sid,
                        .dk_pub = peer.dk_pub,
                        .dk_created = peer.dk_created,
                        .dk_sig = peer.dk_sig,
                        .fk_pub = fk.pub,
                        .fk_created = fk.created,
                        .fk_expires = fk.expires,
                        .fk_sig = fk.sig,
                        .req_id = reqId};
  return request;
}

bool IdentityStateTest::runUntil(const std::function<bool()>& condition) {
  const auto hanging = [&] {
    return std::ranges::any_of(http_.requests, [](const auto& pending) { return !pending->answer.isDone(); });
  };
  qint64 advancedMs = 0;
  // Core calls end on worker threads; a slow machine may take long, so the
  // guard against a hang is real time, not a count of turns.
  const QDeadlineTimer giveUp(60'000);
  // Tested before the first wait, so a condition that already holds costs no event loop turn and
  // leaves the clock alone.
  while (!condition()) {
    // Blocks until an event comes (a core call's result, say), at most 5 ms.
    QEventLoop wait;
    // Without this timer the blocking call below could wait for ever when no other event is due.
    QTimer::singleShot(5, &wait, &QEventLoop::quit);
    wait.processEvents(QEventLoop::WaitForMoreEvents);
    // Tested again before the clock moves, so that a result which has just come in is not followed
    // by another second of virtual time.
    if (condition()) break;
    if (hanging()) {
      // The clock moves only while the relay keeps a request unanswered.
      if (advancedMs >= 120'000) return false;
      // At most 120 steps of 1,000 ms are taken; a request still unanswered after that makes the
      // wait fail.
      clock_.advance(1'000);
      advancedMs += 1'000;
    } else if (giveUp.hasExpired()) {
      return false;
    }
  }
  return true;
}

int IdentityStateTest::requestsTo(const QString& pathPart) const {
  int count = 0;
  // Counts answered and unanswered requests alike. The text may match anywhere in the path, so it
  // should be specific enough not to hit another SID.
  for (const auto& pending : http_.requests) count += pending->request.path.contains(pathPart) ? 1 : 0;
  return count;
}

void IdentityStateTest::spoilDatabaseOf(const QList<QString>& words) {
  const QString id = await(deriveMasterAccount({.words = words})).id;
  // A failed ASSERT_TRUE leaves only this helper, not the test that called it; the test is marked
  // as failed but runs on.
  ASSERT_TRUE(QDir().mkpath(store_->identityDir(id)));
  QFile garbage(store_->identityDir(id) + QStringLiteral("/state.db"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write(QByteArray(8192, 'x'));
}

void IdentityStateTest::blockKeepingAside() {
  // Opening for writing creates an empty plain file, and while it holds the name no folder of that
  // name can be made.
  QFile blocker(folder_.filePath(QStringLiteral("kept_aside")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
}

void IdentityStateTest::unblockKeepingAside() { ASSERT_TRUE(QFile::remove(folder_.filePath(QStringLiteral("kept_aside")))); }

QString failureText(const std::exception_ptr& failure) {
  try {
    // Rethrowing is the way to get at the type of a stored exception. The pointer must not be
    // null.
    std::rethrow_exception(failure);
  } catch (const BindingsFailure& known) {
    return known.message();
  } catch (...) {
    return {};
  }
}

}  // namespace velaro::app::testing
