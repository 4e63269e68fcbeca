/*
 * Applies queued group items to the group's state, singly in _process or as a run of app messages
 * in _processRun. Both work out a new state, hand messages to _app, and save state and seq in one
 * saveGroup call before touching mls and seq in memory, so a failed save leaves those two
 * unchanged. A commit goes on after the save with applyInfo and the follow-up steps, while items
 * that end the group go through _end instead. Items of a run must satisfy _runnable, and a result
 * of 0 from _processRun means its first item has to go through _process.
 */
#include "models/base64url.h"
#include "runtime/log.h"
#include "services/messaging/group/group_messenger.h"
#include "services/messaging/group/process_outcome.h"

// Feeding one queue item through the native processing and storing what it
// did together with the seq.
namespace velaro::app::messaging {

namespace {

constexpr qsizetype minMembersToProcess = 3;

std::int64_t integerOf(const Frame& item, const char* key) {
  const auto found = item.find(key);
  // Signed and unsigned integers pass; a float such as 3.0 does not. Throwing here stops an item
  // without a usable seq or epoch before anything is saved for it.
  if (found == item.end() || !found->is_number_integer()) {
    throw StateError(QStringLiteral("group item without an integer ") + QString::fromLatin1(key));
  }
  return found->get<std::int64_t>();
}

QueueItemFacts factsOf(const Frame& item) {
  const auto kind = item.find("kind");
  const auto gone = item.find("gone");
  // A missing or non-string kind becomes an empty string, and gone counts only as a boolean true.
  // The epoch is the one field that must be there, or integerOf throws.
  return {.kind = kind != item.end() && kind->is_string() ? QString::fromStdString(kind->get<std::string>()) : QString(),
          .epoch = integerOf(item, "epoch"),
          .gone = gone != item.end() && gone->is_boolean() && gone->get<bool>()};
}

// A failed save, or a payload to fetch later: the item stays unprocessed.
bool keepsItem(const std::exception_ptr& failure) {
  try {
    // Rethrowing lets the catch clauses sort the failure by type. The pointer must not be null, so
    // callers test it first.
    std::rethrow_exception(failure);
  } catch (const PersistException&) {
    return true;
  } catch (const FetchLater&) {
    return true;
  } catch (...) {
    return false;
  }
}

QString itemAt(const QString& gid, std::int64_t seq) {
  return QStringLiteral("group %1 seq=%2").arg(logSid(gid)).arg(seq);
}

// The line of an application message whose handing failed for good; the item counts as done.
void logDropped(const std::exception_ptr& failure, const QString& at, std::int64_t msgEpoch, std::int64_t myEpoch) {
  relayLog(at + QStringLiteral(" app message dropped: msgEpoch=%1 myEpoch=%2 ").arg(msgEpoch).arg(myEpoch) +
           logErr(failure));
}

}  // namespace

QCoro::Task<void> GroupMessenger::_process(AccountPtr account, GroupPtr group, Frame item) {
  const std::int64_t seq = integerOf(item, "seq");
  const QueueItemFacts facts = factsOf(item);
  const auto at = [&] { return itemAt(group->gid, seq); };
  // Starts as the current state, so an item that is skipped or kept still reaches the save below:
  // the state stays the same and seq moves past the item.
  QByteArray newState = group->mls;
  std::optional<GroupInfo> info;
  bool removed = false;
  QString commitKind;

  if (!skippedUnprocessed(facts, group->joinEpoch)) {
    auto fetching = _dataOf(account, group, item);
    const std::optional<QByteArray> data = co_await std::move(fetching);
    std::optional<GroupProcessed> processed;
    if (data) {
      try {
        auto processing = groupProcess({.state = group->mls, .message = *data});
        processed = co_await std::move(processing);
      } catch (const std::exception& failure) {
        relayLog(at() + QStringLiteral(" not processed: kind=%1 msgEpoch=%2 myEpoch=%3 ")
                          .arg(facts.kind)
                          .arg(facts.epoch)
                          .arg(group->epoch) +
                 logErr(failure));
      }
    }
    // processed is empty both when there was no data and when groupProcess threw. The handApp,
    // leaveProposal and applyCommit branches dereference it, so actionFor may choose them only for
    // an outcome with a processed kind.
    const auto outcome = outcomeOf(processed ? std::optional(processed->kind) : std::nullopt, facts.epoch, group->epoch);
    switch (actionFor(facts.kind, outcome)) {
      case ProcessAction::handApp: {
        std::exception_ptr failure;
        try {
          auto handing = _app(account, group, *processed, decodeMessage({.inner = processed->data}));
          co_await std::move(handing);
        } catch (...) {
          failure = std::current_exception();
        }
        // Leaving before the save keeps both mls and seq, so the item can be processed again from
        // the same state. Other failures are logged, and the state still advances.
        if (failure && keepsItem(failure)) std::rethrow_exception(failure);
        if (failure) logDropped(failure, at(), facts.epoch, group->epoch);
        newState = processed->state;
        break;
      }
      case ProcessAction::leaveProposal:
        _onLeaveProposal(account, group, processed->sender);
        newState = processed->state;
        break;
      case ProcessAction::applyCommit:
        newState = processed->state;
        info = processed->info;
        commitKind = processed->commit_kind;
        removed = processed->self_removed;
        group->pendingWelcome.reset();
        if (!processed->proposal.isEmpty()) co_await _noteCommitter(account, group, processed->proposal, processed->sender);
        break;
      case ProcessAction::mergeOwn: {
        // An own commit is not read from the item: its result comes from merging the commit
        // pending in the local state.
        auto merging = _mergeOwn(group->mls, facts.epoch);
        const auto merged = co_await std::move(merging);
        if (!merged) {
          relayLog(at() + QStringLiteral(" own commit is not pending"));
          EndOptions atSeq{.seq = seq};
          co_await _end(account, group, models::GroupStatus::abnormal, std::move(atSeq));
          co_return;
        }
        newState = merged->first;
        info = merged->second;
        co_await _takeWelcome(account, group, *info);
        commitKind = QStringLiteral("own");
        break;
      }
      case ProcessAction::endAbnormal: {
        relayLog(at() + QStringLiteral(" invalid commit"));
        EndOptions atSeq{.seq = seq};
        co_await _end(account, group, models::GroupStatus::abnormal, std::move(atSeq));
        co_return;
      }
      case ProcessAction::keep:
        break;
    }
  }

  if (info && removed) {
    const auto status = commitKind == QStringLiteral("leave") ? models::GroupStatus::left : models::GroupStatus::removed;
    EndOptions withState{.newState = newState, .seq = seq};
    co_await _end(account, group, status, std::move(withState));
    // Applied only after _end has returned, so _end still sees the group as it was before this
    // commit.
    group->applyInfo(*info);
    co_return;
  }
  if (info) _dropExecuted(account, group, info->executed);
  // For a commit these are the admins from before it, which is why they are read ahead of
  // applyInfo. Without a commit the earlier set is carried over.
  const models::OrderedSet<QString> admins = info ? group->admins() : group->prevAdmins;
  GroupRowChange withAdmins{.prevAdmins = admins};
  co_await state_.saveGroup(account, group, newState, seq, std::move(withAdmins));
  group->mls = newState;
  group->seq = seq;
  group->prevAdmins = admins;
  if (!info) co_return;

  // Taken before applyInfo, so that _noteMembers gets the names as they stood before the commit.
  const models::OrderedMap<QString, QString> names = _memberNames(account, group);
  group->applyInfo(*info);
  co_await _noteMembers(account, group, names, commitKind);
  relayLog(QStringLiteral("group %1 commit %2 epoch=%3").arg(logSid(group->gid), commitKind).arg(group->epoch));
  _updateToken(account, group);
  if (commitKind == QStringLiteral("own")) co_await _sendAdded(account, group);
  state_.notifyListeners();
  // A commit clears the leave that _onLeaveProposal recorded for this group. If this account's own
  // leave was sent and it is still in the group, the leave is sent again.
  pendingLeaves_.remove(group->gid);
  if (group->leaveSentAt != 0) {
    _spawn(QStringLiteral("resend leave"), [this, account, group]() { return leave(account, group); });
  }
  co_await _proposeLate(account, group);
  // Two members left lead to _underMin, three do not.
  if (group->members.size() < minMembersToProcess) co_await _underMin(account, group);
}

bool GroupMessenger::_runnable(const models::Group& group, const Frame& item) {
  const auto kind = item.find("kind");
  const auto data = item.find("data");
  const auto epoch = item.find("epoch");
  // These checks are what lets _processRun read data as a string without testing it. seq is not
  // checked here.
  if (kind == item.end() || *kind != "app" || data == item.end() || !data->is_string() || epoch == item.end() ||
      !epoch->is_number_integer()) {
    return false;
  }
  return !skippedUnprocessed(factsOf(item), group.joinEpoch);
}

QCoro::Task<qsizetype> GroupMessenger::_processRun(AccountPtr account, GroupPtr group, QList<Frame> run) {
  QList<QByteArray> messages;
  messages.reserve(run.size());
  for (const Frame& item : run) {
    const QByteArray text = QByteArray::fromStdString(item.at("data").get_ref<const std::string&>());
    // Undecodable text becomes an empty message and is not left out, so that messages and run keep
    // the same indexes.
    messages.append(models::fromBase64Url(text).value_or(QByteArray()));
  }
  // The state before the run, kept because a run that stops early is replayed from it.
  const QByteArray start = group->mls;
  std::optional<GroupRun> result;
  try {
    auto processing = groupProcessRun({.state = start, .messages = messages});
    result = co_await std::move(processing);
  } catch (const std::exception&) {
    co_return 0;  // the first item goes on its own and reports the failure
  }

  qsizetype taken = 0;
  std::exception_ptr kept;  // a failure that keeps its item unprocessed
  for (GroupProcessed& processed : result->processed) {
    std::optional<Inbound> inner;
    std::exception_ptr failure;
    try {
      inner = decodeMessage({.inner = processed.data});
    } catch (...) {
      failure = std::current_exception();
    }
    // The run ends before a message that _threadOnly rejects. It is not counted, so it stays for a
    // later call.
    if (inner && !_threadOnly(inner->op)) break;
    if (inner) {
      try {
        auto handing = _app(account, group, std::move(processed), std::move(*inner));
        co_await std::move(handing);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    if (failure && keepsItem(failure)) {
      kept = failure;
      break;
    }
    if (failure) {
      const Frame& item = run[taken];
      logDropped(failure, itemAt(group->gid, integerOf(item, "seq")), integerOf(item, "epoch"), group->epoch);
    }
    ++taken;
    // Checked after counting, because the message that stopped the group from receiving has itself
    // been handled.
    if (!receivingGroup(*group)) break;
  }

  if (taken > 0) {
    QByteArray state = result->state;
    // The returned state covers all processed messages. If five were processed and three taken,
    // saving it would skip past two unhandled ones, so the first three are run again from start
    // and that state is saved.
    if (taken < result->processed.size()) {
      // The state after the items taken: the same messages again, fewer of them.
      auto again = groupProcessRun({.state = start, .messages = messages.first(taken)});
      const GroupRun shorter = co_await std::move(again);
      if (shorter.processed.size() != taken) throw StateError(QStringLiteral("a group run came out otherwise again"));
      state = shorter.state;
    }
    // taken is a count, so the last handled item is one below it: with three taken, seq comes from
    // run[2].
    const std::int64_t seq = integerOf(run[taken - 1], "seq");
    GroupRowChange withAdmins{.prevAdmins = group->prevAdmins};
    co_await state_.saveGroup(account, group, state, seq, std::move(withAdmins));
    group->mls = state;
    group->seq = seq;
  }
  // Rethrown only after the save, so the items before the failed one stay done and seq stops just
  // short of it.
  if (kept) std::rethrow_exception(kept);
  co_return taken;
}

QCoro::Task<std::optional<std::pair<QByteArray, GroupInfo>>> GroupMessenger::_mergeOwn(QByteArray state,
                                                                                       std::int64_t epoch) {
  std::optional<std::pair<QByteArray, GroupInfo>> result;
  try {
    auto merging = groupMergePending({.state = state});
    QByteArray merged = co_await std::move(merging);
    auto reading = groupInfo({.state = merged});
    GroupInfo info = co_await std::move(reading);
    // The merge must land exactly one epoch after the item's: an item at epoch 7 needs a merged
    // state at epoch 8. Any other epoch, or an exception from either call, gives an empty result,
    // on which _process ends the group as abnormal.
    if (info.epoch == epoch + 1) result = std::pair{std::move(merged), std::move(info)};
  } catch (const std::exception&) {
    result.reset();
  }
  co_return result;
}

QCoro::Task<void> GroupMessenger::_noteCommitter(AccountPtr, GroupPtr group, QByteArray proposal, QString committer) {
  const GroupPayload decoded = decodeGroupPayload({.kind = QStringLiteral("admin_proposal"), .data = proposal});
  for (models::MemberInvite& invite : group->invites) {
    // Only the first invite with this proposal id gets the committer and is flushed. With no
    // match, nothing is written.
    if (invite.proposalId != decoded.proposal_id) continue;
    invite.committer = committer;
    co_await state_.flush();
    co_return;
  }
}

void GroupMessenger::_onLeaveProposal(const AccountPtr& account, const GroupPtr& group, const QString& leaver) {
  pendingLeaves_.insert(group->gid, {leaver, clock_.nowSeconds()});
  for (const GroupMember& member : group->members) {
    // The first member who is not the leaver commits the leave. With members A, B and C, B commits
    // when A leaves, and A commits when C leaves. The break after that first candidate keeps later
    // members from committing too, provided they see the same order.
    if (member.sid == leaver) continue;
    if (member.sid == account->sid()) {
      _spawn(QStringLiteral("commit leave"), [this, account, group]() { return _commitLeave(account, group); });
    }
    break;
  }
  // Runs whichever member was picked, so the recorded leave is looked at again even when this
  // account did not commit it.
  _recheckLater(account, group);
}

}  // namespace velaro::app::messaging
