/*
 * Builds commits, posts them to the relay and brings the stored group state in line with the
 * answer. Commits of one group run in turn; each first catches up with the queue and then works
 * under the group lock, where the pending state is saved, the commit posted, and the result either
 * merged or rolled back. The periodic key renewal takes the same path and records its time once
 * the relay has accepted the commit. Saving before posting, and before changing the group in
 * memory, is the order the rest relies on.
 */
#include "runtime/log.h"
#include "services/messaging/group/group_messenger.h"
#include "services/messaging/key_copies.h"
#include "runtime/uuid_v7.h"

// Commits through the group's commit queue, and the periodic self-update.
namespace velaro::app::messaging {

namespace {

// Both in seconds, like keyUpdatedAt.
constexpr std::int64_t week = 604'800;
constexpr std::int64_t day = 86'400;
constexpr qsizetype minMembers = 3;

}  // namespace

QCoro::Task<GroupCommitResult> GroupMessenger::commit(AccountPtr account, GroupPtr group, CommitBuilder build,
                                                      std::optional<models::GroupProposal> executes) {
  // The job owns its captures, including shared pointers to account and group, so they outlive any
  // wait in the queue.
  std::function<QCoro::Task<GroupCommitResult>()> job = [this, account, group, build = std::move(build),
                                                         executes = std::move(executes)]() {
    return _commit(account, group, build, executes);
  };
  co_return co_await commitTails_.run(group->gid, std::move(job));
}

QCoro::Task<GroupCommitResult> GroupMessenger::_commit(AccountPtr account, GroupPtr group, CommitBuilder build,
                                                       std::optional<models::GroupProposal> executes) {
  // Built only once every item the relay announced has been processed.
  co_await _catchUp(group, 0, heardSeq_.value(group->gid, 0), commitCatchUpTimeoutMs);

  // Captures by reference, which holds because _commit awaits _locked below before its own frame
  // ends.
  std::function<QCoro::Task<GroupCommitResult>()> step = [&]() -> QCoro::Task<GroupCommitResult> {
    // Kept for the rollback after a conflict.
    const QByteArray base = group->mls;
    const GroupOut out = co_await build(base);
    // Set just for a commit that executes a proposal and adds someone. The other branch clears a
    // welcome left by an earlier commit, which would otherwise be taken for this one's.
    if (executes && !out.welcome.isEmpty()) {
      group->pendingWelcome = models::AddedWelcome{.epoch = group->epoch,
                                                   .proposalId = executes->id,
                                                   .proposer = executes->proposer,
                                                   .sid = executes->sid,
                                                   .welcome = out.welcome};
    } else {
      group->pendingWelcome.reset();
    }
    // The pending commit and welcome are stored before the commit leaves.
    const GroupRowChange unchanged;
    co_await state_.saveGroup(account, group, out.state, group->seq, unchanged);
    // Follows the save, so a save that throws leaves the MLS state in memory at base.
    group->mls = out.state;

    const std::optional<GroupRef> ref = co_await _refOf(account, out.commit);
    // If this throws, nothing is rolled back and the pending state stays stored, since the relay
    // may have taken the commit. A conflict answer is what leads back to base.
    const GroupCommitResult result = co_await links_.relayClient().postGroupCommit(
        group->gid, group->token, out.commit, group->epoch, uuidV7(clock_.nowMs()), out.next_relay_auth, ref);

    if (std::holds_alternative<GroupCommitConflict>(result)) {
      group->pendingWelcome.reset();
      co_await state_.saveGroup(account, group, base, group->seq, unchanged);
      group->mls = base;
      co_return result;
    }
    _heard(group->gid, std::get<GroupCommitOk>(result).seq);
    auto merging = groupMergePending({.state = out.state});
    const QByteArray merged = co_await std::move(merging);
    auto reading = groupInfo({.state = merged});
    const GroupInfo info = co_await std::move(reading);
    // Read before applyInfo replaces the admins; afterwards the previous list could no longer be
    // saved as prevAdmins.
    const models::OrderedSet<QString> old = group->admins();
    _dropExecuted(account, group, info.executed);
    co_await _takeWelcome(account, group, info);
    GroupRowChange withAdmins{.prevAdmins = old};
    co_await state_.saveGroup(account, group, merged, group->seq, std::move(withAdmins));
    // Also taken before applyInfo, so that the notes can still name members this commit removed.
    const models::OrderedMap<QString, QString> names = _memberNames(account, group);
    group->mls = merged;
    group->prevAdmins = old;
    group->applyInfo(info);
    co_await _noteMembers(account, group, names, QStringLiteral("own"));
    _updateToken(account, group);
    // Three members are enough; a commit that leaves two ends in _underMin.
    if (group->members.size() < minMembers) co_await _underMin(account, group);
    co_return result;
  };
  const GroupCommitResult result = co_await _locked(group, std::move(step));
  if (const auto* conflict = std::get_if<GroupCommitConflict>(&result)) {
    // Runs after the lock is released. The conflict is still returned: nothing is rebuilt here,
    // and the caller decides whether to commit again.
    co_await _catchUp(group, conflict->currentEpoch);
  }
  co_return result;
}

// Does nothing without device keys, in a dropped or inactive group, after a leave was sent, or
// while an update of the same group is running.
QCoro::Task<void> GroupMessenger::_selfUpdate(AccountPtr account, GroupPtr group) {
  if (!account->device() || group->dropped || group->status != models::GroupStatus::active ||
      group->leaveSentAt != 0 || selfUpdating_.contains(group->gid)) {
    co_return;
  }
  selfUpdating_.insert(group->gid);
  // Takes the gid out again on every way out, including a conflict or an exception; otherwise the
  // group would never update again in this session.
  struct Running {
    QSet<QString>& running;
    QString gid;
    Running(QSet<QString>& set, QString id) : running(set), gid(std::move(id)) {}
    Running(const Running&) = delete;
    ~Running() { running.remove(gid); }
  } running(selfUpdating_, group->gid);

  CommitBuilder build = [account](QByteArray state) -> QCoro::Task<GroupOut> {
    const auto& device = account->device();
    // Asked again because the builder runs after the waits in commit, by which time the device may
    // be gone.
    if (!device) throw StateError(QStringLiteral("no device keys"));
    auto updating = groupSelfUpdate({.state = state, .dk_seed = copySecret(device->dk_seed)});
    co_return co_await std::move(updating);
  };
  const GroupCommitResult result = co_await commit(account, group, std::move(build));
  // A conflict leaves keyUpdatedAt as it was, so the update stays due.
  if (!std::holds_alternative<GroupCommitOk>(result)) co_return;
  std::function<QCoro::Task<void>()> step = [this, account, group]() -> QCoro::Task<void> {
    group->keyUpdatedAt = clock_.nowSeconds();
    group->sentSinceUpdate = 0;
    co_await _save(account, group);
  };
  co_await _locked(group, std::move(step));
}

// Due a week after the last update plus a fixed offset below one day, derived from SID and gid so
// that members do not all commit at once. The mask keeps h non-negative, and so the remainder too.
// For SID "a" and gid "b", h goes from 97 to 97 * 31 + 98 = 3105, so the update is due 604,800 +
// 3,105 = 607,905 seconds after keyUpdatedAt.
std::int64_t GroupMessenger::keyUpdateDue(const models::Group& group, const QString& ownSid) {
  std::int64_t h = 0;
  for (const QString& text : {ownSid, group.gid}) {
    for (const QChar c : text) h = (h * 31 + c.unicode()) & 0x7fff'ffff;
  }
  return group.keyUpdatedAt + week + h % day;
}

}  // namespace velaro::app::messaging
