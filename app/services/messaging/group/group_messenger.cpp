/*
 * Runs the group engine's background work, lets callers wait for a group to catch up, and shuts
 * both down in order. _spawn starts counted tasks, and _catchUp sleeps on a one-shot per group
 * that _changed wakes. close() sets closing_, which stops tasks not yet started and ends the
 * waits, then drains the queues until nothing is left. The remaining methods are small helpers for
 * the other group parts.
 */
#include "services/messaging/group/group_messenger.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>

#include "l10n/localisation.h"
#include "models/base64url.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/messaging/key_copies.h"

namespace velaro::app::messaging {

namespace {

// Resumes the awaiting coroutine on a later turn of the event loop.
struct LaterTurn {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) {
    // Queued even on the same thread, so the coroutine never resumes inside the call that started
    // it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
  }
  void await_resume() const noexcept {}
};

// Epoch and seq must both be reached: at epoch 5 and seq 10, a wait for epoch 4 and seq 12 goes
// on. A group that ended also counts, so callers of _catchUp must still check its status.
bool reached(const models::Group& group, std::int64_t epoch, std::int64_t seq) {
  return (group.epoch >= epoch && group.seq >= seq) || group.dropped || group.status != models::GroupStatus::active;
}

}  // namespace

QString groupDeletedText() { return t(QStringLiteral("这个群已删除")); }

GroupMessenger::GroupMessenger(GroupAppState& state, Clock& clock, GroupLinks& links, GroupBlobs* blobs)
    : state_(state), clock_(clock), links_(links), blobs_(blobs) {}

GroupMessenger::~GroupMessenger() = default;

void GroupMessenger::_spawn(const QString& label, std::function<QCoro::Task<void>()> task) {
  startDetached(runSpawned(std::move(task)), QStringLiteral("group ") + label);
}

QCoro::Task<void> GroupMessenger::runSpawned(std::function<QCoro::Task<void>()> task) {
  // Counts the task before its first suspension, so idle() is false from the spawn on. The
  // destructor also runs when the task throws, and the last one out wakes close().
  struct Running {
    GroupMessenger& engine;
    explicit Running(GroupMessenger& owner) : engine(owner) { ++engine.tasks_; }
    Running(const Running&) = delete;
    ~Running() {
      if (--engine.tasks_ == 0) engine.wakeDrainWaiters();
    }
  } running(*this);
  co_await LaterTurn{};
  // Spawned before close() but not started: it never runs.
  if (closing_) co_return;
  co_await task();
}

bool GroupMessenger::drained() const {
  return idle() && lockTails_.isIdle() && sendTails_.isIdle() && commitTails_.isIdle();
}

void GroupMessenger::wakeDrainWaiters() {
  // Emptied first, so a woken waiter can register again without disturbing this loop.
  const QList<OneShot<bool>> woken = std::exchange(drainWaiters_, {});
  for (OneShot<bool> waiter : woken) waiter.set(true);
}

// closing_ must be set before the waiters are woken, because _catchUp checks it on waking and
// would otherwise go back to sleep.
QCoro::Task<void> GroupMessenger::close() {
  closing_ = true;
  resubscribeTimers_.clear();
  rechecks_.cancelAll();
  const auto waiting = std::exchange(waiters_, {});
  for (const QList<OneShot<bool>>& woken : waiting) {
    for (OneShot<bool> waiter : woken) waiter.set(false);
  }
  auto nothing = []() -> QCoro::Task<void> { co_return; };
  // Each queue's empty job runs after the jobs queued before it; the jobs
  // may queue more, so go round until all are empty.
  while (!drained()) {
    co_await frames_.run(nothing);
    for (KeyedQueue* tails : {&sendTails_, &commitTails_, &lockTails_}) {
      for (const QString& gid : tails->keys()) co_await tails->run(gid, nothing);
    }
    if (tasks_ > 0) {
      // Queues can be drained by adding a job, but spawned tasks can only be waited for. The count
      // may rise again afterwards, hence the check by the outer loop.
      OneShot<bool> ended;
      drainWaiters_.append(ended);
      co_await ended;
    }
  }
}

QCoro::Task<void> GroupMessenger::_catchUp(GroupPtr group, std::int64_t epoch, std::int64_t seq, qint64 timeoutMs) {
  // A fixed end time, so being woken does not extend the wait: with 15,000 ms and a wake after
  // 4,000, the next round gets 11,000.
  const qint64 deadline = clock_.nowMs() + timeoutMs;
  while (!reached(*group, epoch, seq)) {
    if (closing_) throw StateError(QStringLiteral("the group engine is closing"));
    const qint64 left = deadline - clock_.nowMs();
    if (left <= 0) {
      relayLog(QStringLiteral("group %1 catch-up timed out: epoch=%2 of %3 seq=%4 of %5")
                   .arg(logSid(group->gid))
                   .arg(group->epoch)
                   .arg(epoch)
                   .arg(group->seq)
                   .arg(seq));
      throw StateError(t(QStringLiteral("群消息还没同步完，请稍后再试")));
    }
    OneShot<bool> woken;
    waiters_[group->gid].append(woken);
    Timer limit = clock_.startTimer(left, [woken]() mutable { woken.set(false); });
    co_await woken;
  }
}

void GroupMessenger::_changed(const models::Group& group) {
  // Takes all waiters out at once; those whose target is still ahead add a new one in their next
  // round.
  const QList<OneShot<bool>> woken = waiters_.take(group.gid);
  for (OneShot<bool> waiter : woken) waiter.set(true);
}

// Keeps the highest seq heard: 7, 5, 9 leaves 9.
void GroupMessenger::_heard(const QString& gid, std::int64_t seq) {
  auto found = heardSeq_.find(gid);
  if (found == heardSeq_.end()) {
    heardSeq_.insert(gid, seq);
  } else if (seq > *found) {
    *found = seq;
  }
}

QCoro::Task<void> GroupMessenger::_save(AccountPtr account, GroupPtr group) {
  const GroupRowChange unchanged;
  co_await state_.saveGroup(account, group, group->mls, group->seq, unchanged);
}

void GroupMessenger::_updateToken(const AccountPtr& account, const GroupPtr& group) {
  // Without a subscription or a socket nothing is sent, and the new token stays only in the group.
  if (!subscribed_.contains(group->gid)) return;
  if (RelaySocket* socket = links_.groupLinkOf(account->master().id)) {
    socket->updateGroupToken(group->gid, group->token);
  }
}

MlsIdentity GroupMessenger::_identity(const models::SubAccount& account) const {
  const auto& device = account.device();
  if (!device) throw StateError(t(QStringLiteral("账号还没有连上中继")));
  return {.sid = account.sid(), .ik_pub = account.ikPub(), .dk_created = device->dk_created,
          .dk_cert_sig = device->dk_sig};
}

QByteArray GroupMessenger::_b64(const QString& text) {
  // Invalid text gives an empty array, which callers cannot tell from empty input.
  return models::fromBase64Url(text.toLatin1()).value_or(QByteArray());
}

// Returns false so that a handler can log and refuse in one statement.
bool GroupMessenger::_ignore(const QString& reason) {
  relayLog(QStringLiteral("  ignored: ") + reason);
  return false;
}

}  // namespace velaro::app::messaging
