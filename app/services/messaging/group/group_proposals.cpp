/*
 * A proposal is kept as the encoded bytes it was raised with, and votes are signed and checked
 * over those bytes, not over the decoded fields. Own proposals and votes go out through
 * _sendSystem, those of others come in through _onProposal and _onVote, and both sides fill the
 * same group->proposals entry. Once one has passed, submit checks the signatures again, bundles
 * them and commits the change or dissolves the group. passedAt_ holds when a pass was noticed, and
 * planDue uses it to pick what _due submits. Awaits can let the map change, so entries are looked
 * up again or copied before one.
 */
#include <variant>

#include "l10n/localisation.h"
#include "models/enum_texts.h"
#include "runtime/log.h"
#include "services/messaging/group/group_messenger.h"
#include "services/messaging/group/proposal_rules.h"
#include "services/messaging/group/scoped_entry.h"
#include "services/messaging/group/vote_rules.h"
#include "services/messaging/key_copies.h"
#include "services/messaging/send_path.h"
#include "runtime/uuid_v7.h"

// Admin proposals and votes: raising them, voting, executing passed ones and
// the five-minute scheduler that retries what is due.
namespace velaro::app::messaging {

namespace {

using models::GroupProposal;
using models::ProposalType;

// Bounds the loop in submit: three conflicts in a row end it with nullopt.
constexpr int submitAttempts = 3;

const QString proposalKind = QStringLiteral("admin_proposal");
const QString voteKind = QStringLiteral("admin_vote");
// The bundle of checked approvals is encoded under this kind for every proposal type, not just for
// a dissolve.
const QString approvalsKind = QStringLiteral("group_dissolve");

// The proposer is passed in instead of being read from the payload: the own sid in propose, the
// sender of the processed message in _onProposal.
GroupProposal proposalOf(const QByteArray& raw, const GroupPayload& payload, ProposalType type,
                         const QString& proposer) {
  return {.raw = raw,
          .id = payload.proposal_id,
          .type = type,
          .proposer = proposer,
          .sid = payload.sid,
          .text = payload.text,
          .rejoin = payload.rejoin,
          .expires = payload.expires};
}

GroupPayload decodeProposal(const QByteArray& raw) {
  return decodeGroupPayload({.kind = proposalKind, .data = raw});
}

}  // namespace

// Stores first, sends second and takes the entry out again when sending throws, so a failed send
// leaves no open proposal and the caller gets the send's own error. An error from the admin's own
// vote at the end also reaches the caller, but by then the proposal stays stored and sent.
QCoro::Task<GroupProposal> GroupMessenger::propose(AccountPtr account, GroupPtr group, ProposalType type,
                                                   ProposeOptions options) {
  const std::int64_t now = clock_.nowSeconds();
  const QString own = account->sid();
  GroupPayload fields{.rejoin = options.rejoin,
                      .key_package = options.keyPackage,
                      .proposal_id = uuidV7(clock_.nowMs()),
                      .proposal_type = QString::fromLatin1(models::enumText(type)),
                      .sid = options.sid,
                      .text = options.text.trimmed(),
                      .expires = now + proposalLifetime};
  const QByteArray raw = _payload(proposalKind, fields);
  // The target check and the stored fields use the decoded form of the very bytes that go out, so
  // this side works with what the other members will read.
  const GroupPayload decoded = decodeProposal(raw);
  std::optional<QString> refusal = cannotPropose(*group, own, type, options.rejoin);
  if (!refusal) refusal = proposalError(*group, own, group->admins(), type, targetOf(decoded, type));
  if (refusal) throw StateError(*refusal);
  const GroupProposal proposal = proposalOf(raw, decoded, type, own);

  // Captures by value, because the step may have to wait for the group's lock.
  std::function<QCoro::Task<void>()> store = [this, account, group, proposal]() -> QCoro::Task<void> {
    group->proposals.insertOrAssign(proposal.id, proposal);
    co_await _save(account, group);
  };
  co_await _locked(group, std::move(store));
  // Ties the invite to its proposal, with the same expiry. An invite that no longer exists is
  // skipped.
  if (options.inviteKey) {
    if (models::MemberInvite* invite = _memberInvite(*group, *options.inviteKey)) {
      invite->proposalId = proposal.id;
      invite->expires = proposal.expires;
      co_await state_.flush();
    }
  }

  // C++ allows no co_await inside a catch handler, so the exception is kept and the undo runs
  // after the handler.
  std::exception_ptr failure;
  try {
    co_await _sendSystem(account, group, proposalKind, raw);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    std::function<QCoro::Task<void>()> drop = [this, account, group,
                                               id = proposal.id]() -> QCoro::Task<void> {
      group->proposals.remove(id);
      co_await _save(account, group);
    };
    co_await _locked(group, std::move(drop));
    if (options.inviteKey) {
      // Looked up anew, since the invite may have gone or moved while the send was suspended.
      if (models::MemberInvite* invite = _memberInvite(*group, *options.inviteKey)) {
        invite->proposalId.reset();
        invite->expires = 0;
        co_await state_.flush();
      }
    }
    std::rethrow_exception(failure);
  }
  state_.notifyListeners();
  // A proposer who is an admin approves at once. In a group where one approval is enough, this
  // vote can already pass and submit the proposal.
  if (group->isAdmin(own)) co_await vote(account, group, proposal.id, true);
  // This copy dates from before the vote, so the own approval is found only in the entry in
  // group->proposals.
  co_return GroupProposal(proposal);
}

// Sends the vote before recording it, so a send that throws leaves no local vote that the others
// never got. The reason is sent with either kind of vote but kept here only for a reject.
QCoro::Task<void> GroupMessenger::vote(AccountPtr account, GroupPtr group, QString proposalId, bool approve,
                                       QString reason) {
  const std::int64_t now = clock_.nowSeconds();
  const QString own = account->sid();
  if (auto refusal = ownVoteRefusal(*group, proposalId, own, account->device().has_value(), now)) {
    throw StateError(*refusal);
  }
  const QByteArray raw = group->proposals.find(proposalId)->raw;
  QByteArray sig;
  if (approve) {
    auto reading = groupInfo({.state = group->mls});
    const GroupInfo info = co_await std::move(reading);
    // Checked a second time because the device may have gone while groupInfo was awaited, and its
    // seed is read next.
    if (!account->device()) throw StateError(t(QStringLiteral("账号还没有连上中继")));
    // The signature covers the group id from the MLS state as well as the raw proposal, so it
    // belongs to this proposal in this group.
    sig = groupVoteSign(
        {.dk_seed = copySecret(account->device()->dk_seed), .gid_raw = info.gid_raw, .proposal = raw});
  }
  const QString trimmed = reason.trimmed();
  const GroupPayload fields{.proposal_id = proposalId, .approve = approve, .reason = trimmed, .sig = sig};
  co_await _sendSystem(account, group, voteKind, _payload(voteKind, fields));

  std::function<QCoro::Task<bool>()> record = [this, account, group, proposalId, approve, own, sig,
                                               trimmed]() -> QCoro::Task<bool> {
    GroupProposal* proposal = group->proposals.find(proposalId);
    // The proposal may have been executed or dropped while the vote was being sent.
    if (!proposal) co_return false;
    // Read before the approval goes in, so that only the vote that tips the result reports a pass.
    // If two approvals are needed and one is stored, the own one turns passed from false to true
    // and yields true; a third finds it already true and yields false.
    const bool wasPassed = proposal->passed(*group);
    if (approve) {
      proposal->approvals.insertOrAssign(own, sig);
    } else {
      proposal->rejects.insertOrAssign(own, trimmed);
    }
    const bool passedNow = approve && !wasPassed && proposal->passed(*group);
    co_await _save(account, group);
    co_return passedNow;
  };
  const bool passedNow = co_await _locked(group, std::move(record));
  state_.notifyListeners();
  if (!passedNow) co_return;
  if (const GroupProposal* passed = group->proposals.find(proposalId)) {
    co_await _afterOwnPass(account, group, *passed);
  }
}

// Takes the proposal by value, since submit may remove the entry from the group while this still
// needs its id. A submit that throws does not fail the vote, which is already sent and recorded;
// the scheduler takes over instead.
QCoro::Task<void> GroupMessenger::_afterOwnPass(AccountPtr account, GroupPtr group, GroupProposal proposal) {
  const std::int64_t now = clock_.nowSeconds();
  const OnOwnPass next = onOwnPass(*group, proposal, account->sid(), now);
  if (next == OnOwnPass::submitNow) {
    std::exception_ptr failure;
    try {
      co_await submit(account, group, proposal.id);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) co_return;
    relayLog(QStringLiteral("group submit after vote failed: ") + logErr(failure));
    // The pass was noted elsewhere in the meantime, and the code that notes one also arms the
    // recheck.
    if (passedAt_.contains(proposal.id)) co_return;
  }
  // The first time is kept, so a later call does not push back what planDue reckons from it.
  if (!passedAt_.contains(proposal.id)) passedAt_.insert(proposal.id, now);
  _recheckLater(account, group);
  if (next == OnOwnPass::submitAsProposer) {
    // Runs detached, so the vote returns without waiting for the commit.
    _spawn(QStringLiteral("submit late join"),
           [this, account, group, id = proposal.id]() -> QCoro::Task<void> {
             co_await submit(account, group, id);
           });
  }
}

// Gives nullopt when there is no device, when a submit of the same proposal is already running,
// when an attempt finds nothing to commit or when the attempts run out. A dissolve also ends in
// nullopt, as it makes no commit result.
QCoro::Task<std::optional<GroupCommitResult>> GroupMessenger::submit(AccountPtr account, GroupPtr group,
                                                                     QString proposalId) {
  if (!account->device() || submitting_.contains(proposalId)) co_return std::nullopt;
  // Entered with no await after the check above, so two calls cannot both get past it. The entry
  // goes when the coroutine ends, by an exception too.
  const ScopedEntry running(submitting_, proposalId);
  for (int attempt = 0; attempt < submitAttempts; ++attempt) {
    // Each attempt starts from the group as it is now, because a conflict means that its state has
    // moved on.
    auto attempting = _submitOnce(account, group, proposalId);
    std::optional<GroupCommitResult> result = co_await std::move(attempting);
    if (!result || std::holds_alternative<GroupCommitOk>(*result)) co_return result;
  }
  co_return std::nullopt;
}

// One attempt; a conflict is the only result after which another follows.
QCoro::Task<std::optional<GroupCommitResult>> GroupMessenger::_submitOnce(AccountPtr account, GroupPtr group,
                                                                          QString proposalId) {
  const GroupProposal* open = executable(*group, proposalId, account->sid(), clock_.nowSeconds());
  if (!open || !account->device()) co_return std::nullopt;
  // A copy, because the awaits below may let the entry be removed or moved.
  const GroupProposal proposal = *open;
  const GroupPayload decoded = decodeProposal(proposal.raw);
  // The votes may have taken long enough for the group to change, so a proposal that passed can
  // have lost its target.
  if (targetError(*group, proposal.type, targetOf(decoded, proposal.type))) {
    relayLog(QStringLiteral("  proposal ") + proposalId + QStringLiteral(" no longer applies"));
    co_return std::nullopt;
  }
  GroupPayload bundleFields{.proposal_id = proposalId, .proposal = proposal.raw};
  // Approvals are checked again against the current group state, and one that fails is left out
  // instead of ending the attempt.
  for (const QString& approver : proposal.approvers(*group)) {
    const QByteArray sig = *proposal.approvals.find(approver);
    bool valid = true;
    try {
      auto checking =
          groupCheckVote({.state = group->mls, .proposal = proposal.raw, .sid = approver, .sig = sig});
      co_await std::move(checking);
    } catch (const CoreException&) {
      valid = false;
    }
    if (valid) bundleFields.approvals.append(GroupApproval{.sid = approver, .sig = sig});
  }
  // Counts only the approvals that held. With three needed and three stored, one bad signature
  // leaves two, and nothing is submitted.
  if (bundleFields.approvals.size() < approvalsNeeded(*group)) co_return std::nullopt;
  const QByteArray bundle = _payload(approvalsKind, bundleFields);
  if (proposal.type == ProposalType::dissolve) {
    co_await _dissolve(account, group, bundle);
    // nullopt stops the loop in submit, which would otherwise try again.
    co_return std::nullopt;
  }
  // Shared, so that copies of the builder use one seed, while each call hands the core its own
  // copy.
  auto seed = std::make_shared<const SecretBytes>(copySecret(account->device()->dk_seed));
  CommitBuilder build = [seed, bundle](QByteArray state) {
    return groupCommitProposal({.state = state, .dk_seed = copySecret(*seed), .approvals = bundle});
  };
  auto committing = commit(account, group, std::move(build), proposal);
  const GroupCommitResult result = co_await std::move(committing);
  if (std::holds_alternative<GroupCommitOk>(result)) {
    state_.notifyListeners();
    // Needs the commit to have succeeded: the added members are served first, then late joins are
    // proposed against the new state.
    co_await _sendAdded(account, group);
    co_await _proposeLate(account, group);
  }
  co_return result;
}

// Forgets the pass time even for an id with no open proposal, so no stale entry stays in
// passedAt_.
void GroupMessenger::_dropExecuted(const AccountPtr&, const GroupPtr& group, const QList<QString>& executed) {
  const std::int64_t now = clock_.nowSeconds();
  for (const QString& id : executed) {
    passedAt_.remove(id);
    const GroupProposal* proposal = group->proposals.find(id);
    if (!proposal) continue;
    // Built before the removal, which ends the life of what the pointer refers to.
    models::ProposalRecord record = models::ProposalRecord::of(*proposal, models::ProposalEnd::executed, now);
    group->proposals.remove(id);
    group->recordProposal(std::move(record));
  }
}

QCoro::Task<bool> GroupMessenger::_onProposal(AccountPtr account, GroupPtr group, GroupProcessed processed,
                                              QByteArray payload) {
  const GroupPayload decoded = decodeProposal(payload);
  const std::int64_t now = clock_.nowSeconds();
  if (auto problem = incomingProposalProblem(*group, decoded, processed.sender, processed.epoch, now)) {
    co_return _ignore(*problem);
  }
  const ProposalType type = *models::proposalTypeOf(decoded.proposal_type);
  const GroupProposal proposal = proposalOf(payload, decoded, type, processed.sender);
  group->proposals.insertOrAssign(proposal.id, proposal);
  state_.notifyListeners();
  // True while this device is itself raising a proposal for the same sid and creation invite;
  // autoApproves takes this into account.
  const bool raisingSame = proposing_.contains(_inviteKey(group->creationInviteId, proposal.sid));
  // The admin is alerted only when the proposal needs a decision by hand.
  if (autoApproves(*group, proposal, account->sid(), now, raisingSame)) {
    _autoApprove(account, group, proposal);
  } else {
    state_.alertProposal(group, proposal);
  }
  co_return true;
}

// An approval is verified before it is stored, since its signature later goes into the bundle. A
// reject carries only a reason, which is cut to maxRejectReasonLength.
QCoro::Task<bool> GroupMessenger::_onVote(AccountPtr account, GroupPtr group, QString sender,
                                          QByteArray payload) {
  const GroupPayload vote = decodeGroupPayload({.kind = voteKind, .data = payload});
  const QString& id = vote.proposal_id;
  const std::int64_t now = clock_.nowSeconds();
  if (auto problem = incomingVoteProblem(*group, id, sender, now)) co_return _ignore(*problem);
  if (vote.approve) {
    bool valid = true;
    try {
      const QByteArray raw = group->proposals.find(id)->raw;
      auto checking = groupCheckVote({.state = group->mls, .proposal = raw, .sid = sender, .sig = vote.sig});
      co_await std::move(checking);
    } catch (const CoreException&) {
      valid = false;
    }
    if (!valid) co_return _ignore(QStringLiteral("vote with bad signature"));
  }
  // Found again because the signature check suspended, and the proposal may have been closed
  // meanwhile.
  GroupProposal* proposal = group->proposals.find(id);
  if (!proposal) co_return _ignore(QStringLiteral("vote for no open proposal"));
  if (vote.approve) {
    proposal->approvals.insertOrAssign(sender, vote.sig);
  } else {
    proposal->rejects.insertOrAssign(sender, clipCodePoints(vote.reason, maxRejectReasonLength));
  }
  const QString own = account->sid();
  // The passedAt_ test makes this run once per pass, so further approvals neither reset the time
  // nor start another submit.
  if (proposal->passed(*group) && group->isAdmin(own) && !passedAt_.contains(id)) {
    passedAt_.insert(id, now);
    // A late join raised by the group's creator goes out at once from the creator's device; other
    // passes noticed here wait for the recheck.
    if (own == proposal->proposer && own == group->creator && isLateJoin(*group, *proposal, now)) {
      _spawn(QStringLiteral("submit late join"),
             [this, account, group, id]() -> QCoro::Task<void> { co_await submit(account, group, id); });
    }
    _recheckLater(account, group);
  }
  state_.notifyListeners();
  co_return true;
}

void GroupMessenger::_autoApprove(const AccountPtr& account, const GroupPtr& group,
                                  const GroupProposal& proposal) {
  // The id stays in the set until the vote ends, so _due and _onProposal cannot start a second
  // vote for it.
  if (autoApproving_.contains(proposal.id)) return;
  autoApproving_.insert(proposal.id);
  relayLog(QStringLiteral("auto-approving late join of ") + logSid(proposal.sid));
  // Takes id and sid by value, because the task can outlive the proposal reference.
  _spawn(QStringLiteral("auto approve late join"),
         [this, account, group, id = proposal.id, sid = proposal.sid]() -> QCoro::Task<void> {
           std::exception_ptr failure;
           try {
             co_await vote(account, group, id, true);
           } catch (...) {
             failure = std::current_exception();
           }
           // Removed before the recheck is armed, or the next _due would skip this proposal.
           autoApproving_.remove(id);
           if (!failure) co_return;
           relayLog(QStringLiteral(
                        "group %1 auto-approve of proposal %2 for %3 failed at epoch %4, retrying later: %5")
                        .arg(logSid(group->gid), id, logSid(sid))
                        .arg(group->epoch)
                        .arg(logErr(failure)));
           _recheckLater(account, group);
         });
}

void GroupMessenger::_due(const AccountPtr& account, const GroupPtr& group, std::int64_t now) {
  if (group->dropped) return;
  const QString own = account->sid();
  if (group->isAdmin(own)) {
    // Collected first, because the votes that _autoApprove starts change group->proposals, which
    // must not happen during the iteration.
    QList<GroupProposal> approvable;
    for (const auto& [id, proposal] : group->proposals) {
      const bool raisingSame = proposing_.contains(_inviteKey(group->creationInviteId, proposal.sid));
      if (autoApproves(*group, proposal, own, now, raisingSame)) approvable.append(proposal);
    }
    for (const GroupProposal& proposal : approvable) _autoApprove(account, group, proposal);
  }
  std::optional<std::int64_t> pendingLeave;
  if (const auto found = pendingLeaves_.constFind(group->gid); found != pendingLeaves_.cend()) {
    pendingLeave = found->second;
  }
  const DuePlan plan =
      planDue({.group = *group, .ownSid = own, .now = now, .pendingLeave = pendingLeave}, passedAt_);
  // Each step is spawned on its own, so one that fails or takes long does not hold up the others.
  for (const QString& id : plan.submit) {
    _spawn(QStringLiteral("submit proposal"),
           [this, account, group, id]() -> QCoro::Task<void> { co_await submit(account, group, id); });
  }
  if (plan.commitLeave) {
    _spawn(QStringLiteral("commit leave"), [this, account, group]() { return _commitLeave(account, group); });
  }
  if (plan.resendLeave) {
    _spawn(QStringLiteral("resend leave"), [this, account, group]() { return leave(account, group); });
  }
  // Armed again only when the plan asks for it, so the rechecks stop once nothing is left waiting.
  if (plan.recheck) _recheckLater(account, group);
  _spawn(QStringLiteral("propose late joins"),
         [this, account, group]() { return _proposeLate(account, group); });
}

// The timer holds weak pointers, so waiting does not keep a closed account or a removed group
// alive. Whether the group is still active is asked when it fires, not when it is armed.
void GroupMessenger::_recheckLater(AccountPtr account, GroupPtr group) {
  const std::weak_ptr<models::SubAccount> weakAccount = account;
  const std::weak_ptr<models::Group> weakGroup = group;
  rechecks_.arm(group->gid, [this, weakAccount, weakGroup] {
    const AccountPtr due = weakAccount.lock();
    const GroupPtr target = weakGroup.lock();
    if (!due || !target || target->dropped || target->status != models::GroupStatus::active) return;
    _due(due, target, clock_.nowSeconds());
  });
}

}  // namespace velaro::app::messaging
