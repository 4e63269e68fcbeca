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
    QMetaObject::invokeMethod(QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
  }
  void await_resume() const noexcept {}
};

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
  struct Running {
    int& count;
    explicit Running(int& tasks) : count(tasks) { ++count; }
    Running(const Running&) = delete;
    ~Running() { --count; }
  } running(tasks_);
  co_await LaterTurn{};
  co_await task();
}

QCoro::Task<void> GroupMessenger::_catchUp(GroupPtr group, std::int64_t epoch, std::int64_t seq, qint64 timeoutMs) {
  const qint64 deadline = clock_.nowMs() + timeoutMs;
  while (!reached(*group, epoch, seq)) {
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
  const QList<OneShot<bool>> woken = waiters_.take(group.gid);
  for (OneShot<bool> waiter : woken) waiter.set(true);
}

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
  return models::fromBase64Url(text.toLatin1()).value_or(QByteArray());
}

bool GroupMessenger::_ignore(const QString& reason) {
  relayLog(QStringLiteral("  ignored: ") + reason);
  return false;
}

}  // namespace velaro::app::messaging
