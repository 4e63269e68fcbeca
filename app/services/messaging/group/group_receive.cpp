#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/messaging/group/group_messenger.h"

// The group frames of the sockets, one at a time in arrival order, and the
// strict seq order of each group's queue items.
namespace velaro::app::messaging {

namespace {

bool receivingGroup(const models::Group& group) { return !group.dropped && group.status == models::GroupStatus::active; }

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
  std::function<QCoro::Task<void>()> turn = [this, identityId, frame]() { return _onFrame(identityId, frame); };
  startDetached(frames_.run(std::move(turn)), QStringLiteral("group frame"));
}

QCoro::Task<void> GroupMessenger::_onFrame(QString identityId, Frame frame) {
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
    step = [this, account, group, frame]() { return _receive(account, group, frame); };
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

QCoro::Task<void> GroupMessenger::_receive(AccountPtr account, GroupPtr group, Frame item) {
  const auto s = integerAt(item, "seq");
  if (!s) throw StateError(QStringLiteral("group_msg without an integer seq"));
  if (!receivingGroup(*group) || *s <= group->seq) co_return;
  if (*s > group->seq + 1) {
    holdItem(*group, *s, std::move(item));
    recoverGapLater(account, group);
    co_return;
  }
  co_await _process(account, group, item);
  while (receivingGroup(*group)) {
    auto held = heldItems_.find(group->gid);
    if (held == heldItems_.end()) break;
    auto& items = held.value();
    std::erase_if(items, [&](const auto& entry) { return entry.first <= group->seq; });
    const auto next = items.find(group->seq + 1);
    if (next == items.end()) {
      if (items.empty()) heldItems_.erase(held);
      break;
    }
    const Frame nextItem = std::move(next->second);
    items.erase(next);
    co_await _process(account, group, nextItem);
  }
  _changed(*group);
}

void GroupMessenger::holdItem(const models::Group& group, std::int64_t seq, Frame item) {
  auto& items = heldItems_[group.gid];
  items.insert_or_assign(seq, std::move(item));
  // The farthest go first; they come again with the next subscription.
  while (static_cast<qsizetype>(items.size()) > maxHeldItems) items.erase(std::prev(items.end()));
}

}  // namespace velaro::app::messaging
