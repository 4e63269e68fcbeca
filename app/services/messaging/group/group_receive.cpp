#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/messaging/group/group_messenger.h"

// The group frames of the sockets in arrival order, a group's queue items
// that came together as one list, and the strict seq order of each group's
// queue items.
namespace velaro::app::messaging {

namespace {

std::optional<std::int64_t> integerAt(const Frame& frame, const char* key) {
  const auto found = frame.find(key);
  if (found == frame.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<std::int64_t>();
}

QString textAt(const Frame& frame, const char* key) {
  const auto found = frame.find(key);
  if (found == frame.end() || !found->is_string()) return {};
  return QString::fromStdString(found->get<std::string>());
}

bool queueItem(const Frame& frame) {
  const auto gid = frame.find("gid");
  return textAt(frame, "type") == QStringLiteral("group_msg") && gid != frame.end() && gid->is_string();
}

}  // namespace

void GroupMessenger::handleFrame(const QString& identityId, const Frame& frame) {
  // The queue position is not taken: the item comes again after a restart.
  if (closing_) return;
  const auto gid = frame.find("gid");
  if (gid != frame.end() && gid->is_string()) {
    const QString type = textAt(frame, "type");
    const auto position = type == QStringLiteral("group_msg")     ? integerAt(frame, "seq")
                          : type == QStringLiteral("group_ready") ? integerAt(frame, "last_seq")
                                                                  : std::nullopt;
    // Seen before the frame waits its turn, so a waiting commit holds back.
    if (position) _heard(QString::fromStdString(gid->get<std::string>()), *position);
  }
  arrived_.push_back({identityId, frame});
  // One turn takes every frame that arrives until it ends.
  if (std::exchange(takingArrived_, true)) return;
  std::function<QCoro::Task<void>()> turn = [this]() { return _takeArrived(); };
  startDetached(frames_.run(std::move(turn)), QStringLiteral("group frames"));
}

QCoro::Task<void> GroupMessenger::_takeArrived() {
  while (!arrived_.empty()) {
    const QString identityId = arrived_.front().identityId;
    QList<Frame> frames;
    frames.append(std::move(arrived_.front().frame));
    arrived_.pop_front();
    // The queue items of one group that came together go on as one run.
    const auto sameQueue = [&](const Arrived& next) {
      return next.identityId == identityId && queueItem(next.frame) &&
             next.frame.at("gid") == frames.front().at("gid");
    };
    if (queueItem(frames.front())) {
      while (!arrived_.empty() && frames.size() < maxRunItems && sameQueue(arrived_.front())) {
        frames.append(std::move(arrived_.front().frame));
        arrived_.pop_front();
      }
    }
    try {
      co_await _onFrames(identityId, std::move(frames));
    } catch (...) {
      relayLog(QStringLiteral("group frame failed: ") + logErr(std::current_exception()));
    }
  }
  takingArrived_ = false;
}

QCoro::Task<void> GroupMessenger::_onFrames(QString identityId, QList<Frame> frames) {
  const Frame& frame = frames.front();
  const auto found = _find(identityId, textAt(frame, "gid"));
  if (!found) co_return;
  const auto [account, group] = *found;
  if (account->closed || links_.isOffline(identityId)) co_return;

  const QString type = textAt(frame, "type");
  const QString code = textAt(frame, "code");
  if (type == QStringLiteral("error") && code == QStringLiteral("bad_request")) {
    relayLog(QStringLiteral("group %1 not subscribed: %2").arg(logSid(group->gid), textAt(frame, "message")));
    unsubscribe(account, group);
    co_return;
  }
  std::function<QCoro::Task<void>()> step;
  if (type == QStringLiteral("group_msg")) {
    step = [this, account, group, frames]() { return _receive(account, group, frames); };
  } else if (type == QStringLiteral("group_ready")) {
    step = [this, account, group, frame]() { return _ready(account, group, frame); };
  } else {
    std::optional<models::GroupStatus> end;
    if (type == QStringLiteral("cursor_expired")) end = models::GroupStatus::expired;
    if (type == QStringLiteral("group_gone")) end = models::GroupStatus::dissolved;
    if (type == QStringLiteral("error") && code == QStringLiteral("not_found")) end = models::GroupStatus::dissolved;
    if (type == QStringLiteral("error") && code == QStringLiteral("unauthorized")) end = models::GroupStatus::expired;
    if (!end) co_return;
    step = [this, account, group, status = *end]() { return _end(account, group, status); };
  }
  co_await _locked(group, std::move(step));
}

QCoro::Task<void> GroupMessenger::_ready(AccountPtr account, GroupPtr group, Frame frame) {
  if (!receivingGroup(*group)) co_return;
  const std::int64_t oldest = integerAt(frame, "oldest_seq").value_or(1);
  std::int64_t seq = group->seq;
  // A new member starts just before the oldest item the relay still holds.
  if (seq == 0 && oldest > 1) seq = oldest - 1;
  QByteArray mls = group->mls;
  if (integerAt(frame, "epoch") == group->epoch) {
    auto reading = groupInfo({.state = mls});
    const GroupInfo info = co_await std::move(reading);
    if (info.pending_commit) {
      // The relay did not take our commit.
      auto clearing = groupClearPending({.state = mls});
      mls = co_await std::move(clearing);
      group->pendingWelcome.reset();
    }
  }
  if (seq == group->seq && mls == group->mls) co_return;
  const GroupRowChange unchanged;
  co_await state_.saveGroup(account, group, mls, seq, unchanged);
  group->mls = mls;
  group->seq = seq;
}

QCoro::Task<void> GroupMessenger::_receive(AccountPtr account, GroupPtr group, QList<Frame> items) {
  if (!receivingGroup(*group)) co_return;
  for (Frame& item : items) {
    const auto s = integerAt(item, "seq");
    if (!s) {
      relayLog(QStringLiteral("group %1 item without an integer seq").arg(logSid(group->gid)));
    } else if (*s > group->seq) {
      holdItem(*group, *s, std::move(item));
    }
  }
  std::exception_ptr failure;
  try {
    co_await _takeHeld(account, group);
  } catch (...) {
    failure = std::current_exception();
  }
  // What waits behind a gap, or behind an item that could not be taken now, comes again.
  if (heldItems_.contains(group->gid)) recoverGapLater(account, group);
  _changed(*group);
  if (failure) std::rethrow_exception(failure);
}

// The held items go through in seq order from the next one on: runs of
// plain application messages together, the others one at a time.
QCoro::Task<void> GroupMessenger::_takeHeld(AccountPtr account, GroupPtr group) {
  bool nextAlone = false;  // the item a run stopped at goes on its own
  while (receivingGroup(*group)) {
    auto held = heldItems_.find(group->gid);
    if (held == heldItems_.end()) co_return;
    auto& items = held.value();
    std::erase_if(items, [&](const auto& entry) { return entry.first <= group->seq; });
    if (items.empty()) {
      heldItems_.erase(held);
      co_return;
    }
    QList<Frame> run;
    for (auto it = items.begin(); it != items.end() && run.size() < maxRunItems; ++it) {
      if (it->first != group->seq + 1 + run.size() || !_runnable(*group, it->second)) break;
      run.append(it->second);
    }
    if (!std::exchange(nextAlone, false) && run.size() > 1) {
      const qsizetype size = run.size();
      const qsizetype taken = co_await _processRun(account, group, std::move(run));
      if (taken > 0) {
        nextAlone = taken < size;
        continue;
      }
    }
    // Found again: the map may have changed while the run was under way.
    held = heldItems_.find(group->gid);
    if (held == heldItems_.end()) co_return;
    const auto next = held->find(group->seq + 1);
    if (next == held->end()) co_return;
    const Frame nextItem = std::move(next->second);
    held->erase(next);
    co_await _process(account, group, nextItem);
  }
}

void GroupMessenger::holdItem(const models::Group& group, std::int64_t seq, Frame item) {
  auto& items = heldItems_[group.gid];
  items.insert_or_assign(seq, std::move(item));
  // The farthest go first; they come again with the next subscription.
  while (static_cast<qsizetype>(items.size()) > maxHeldItems) items.erase(std::prev(items.end()));
}

}  // namespace velaro::app::messaging
