/*
 * Builds a group in two stages: a stored draft whose invitations go out to friends, and the real
 * group once at least two of them have accepted. Accepts collect in the draft; _autoCreate starts
 * create, which admits one attempt per draft through creating_ and leaves the work to createNow.
 * That step replaces the draft with the group, sends the Welcomes and passes accepts that came too
 * late to _admitLate and _proposeLate. Lists can change whenever a coroutine is suspended, so
 * drafts are looked up again by id and invites by key instead of being held by pointer.
 */
#include <algorithm>

#include "bindings/storage.h"
#include "l10n/localisation.h"
#include "models/base64url.h"
#include "network/error_text.h"
#include "runtime/log.h"
#include "services/messaging/failure_kinds.h"
#include "services/messaging/group/group_messenger.h"
#include "services/messaging/group/proposal_rules.h"
#include "services/messaging/key_copies.h"
#include "services/messaging/send_path.h"
#include "runtime/uuid_v7.h"

// Creating a group: invitations to friends, then the MLS group with the
// first accepters, its Welcomes, and the late admission of the rest.
namespace velaro::app::messaging {

namespace {

// Equal to minAccepts, because a draft with fewer invitees could never collect enough accepts to
// become a group.
constexpr qsizetype minInvitees = 2;
constexpr qsizetype maxInvitees = 999;
constexpr qsizetype maxNameLength = 64;
constexpr qsizetype minAccepts = 2;
// Seconds: 7 * 24 * 3600 = 604800, so seven days counted from the draft's sentAt.
constexpr std::int64_t inviteLifetime = 604'800;
constexpr std::int64_t proposalSettles = 300;
constexpr int lateProposalsInFlight = 2;
constexpr qint64 rateLimitWaitSeconds = 60;

// The result points into groupDrafts and is valid only until that list changes, so look the draft
// up again after each co_await. A draft that was turned into a group or expired gives nullptr.
models::GroupDraft* draftOf(models::SubAccount& account, const QString& id) {
  for (models::GroupDraft& draft : account.groupDrafts) {
    if (draft.id == id) return &draft;
  }
  return nullptr;
}

// Does not test whether the friend is connected; nullptr means that the sid is not among the
// friends now.
FriendPtr firstFriend(const models::SubAccount& account, const QString& sid) {
  for (const FriendPtr& contact : account.friends) {
    if (contact->sid == sid) return contact;
  }
  return nullptr;
}

// 429 is the HTTP status for too many requests. It is kept apart from other failures because the
// same send can succeed after a wait.
bool rateLimited(const std::exception_ptr& failure) { return relayStatus(failure) == 429; }

void logInviteFailure(const QString& sid, const std::exception_ptr& failure) {
  relayLog(QStringLiteral("group_invite to %1 failed: ").arg(logSid(sid)) + logErr(failure));
}

}  // namespace

QByteArray GroupMessenger::_payload(const QString& kind, const GroupPayload& fields) {
  return encodeGroupPayload({.kind = kind, .payload = fields});
}

QCoro::Task<void> GroupMessenger::sendInvite(AccountPtr account, FriendPtr contact, QByteArray payload) {
  co_await links_.sendSystemByMk(account, contact, QStringLiteral("group_invite"), payload);
}

// Checks everything first, stores the draft, then sends the invitations one by one. It returns a
// copy of the draft while at least one invitee remains, and throws when none does. A rate limit is
// no failure here, since the unsent rest moves to a background task.
QCoro::Task<models::GroupDraft> GroupMessenger::invite(AccountPtr account, QList<FriendPtr> friends, QString name,
                                                       bool single) {
  QList<FriendPtr> chosen;
  // Duplicates go before the limits are tested, so the same friend passed twice counts once and
  // fails the minimum of two.
  for (const FriendPtr& contact : friends) {
    if (std::ranges::none_of(chosen, [&](const FriendPtr& kept) { return kept->sid == contact->sid; })) {
      chosen.append(contact);
    }
  }
  if (chosen.size() < minInvitees || chosen.size() > maxInvitees) {
    throw StateError(t(QStringLiteral("要邀请 {p0}–{p1} 位好友"),
                       {{"p0", QString::number(minInvitees)}, {"p1", QString::number(maxInvitees)}}));
  }
  if (std::ranges::any_of(chosen, [](const FriendPtr& contact) { return !contact->connected || !contact->peerFkPub; })) {
    throw StateError(t(QStringLiteral("有好友的密钥还没到")));
  }
  name = name.trimmed();
  // Counts code points and not UTF-16 units, so an emoji stored as a surrogate pair uses one of
  // the 64 places instead of two.
  if (name.toUcs4().size() > maxNameLength) {
    throw StateError(t(QStringLiteral("群名最多 {p0} 个字"), {{"p0", QString::number(maxNameLength)}}));
  }
  co_await state_.requireNetwork();

  models::GroupDraft draft;
  draft.id = uuidV7(clock_.nowMs());
  for (const FriendPtr& contact : chosen) draft.invitees.append(contact->sid);
  draft.name = name;
  draft.sentAt = clock_.nowSeconds();
  draft.single = single;
  const QString draftId = draft.id;
  // Stored and flushed before the first send, so every invitation that leaves carries the id of a
  // draft already on record.
  account->groupDrafts.prepend(std::move(draft));
  co_await state_.flush();

  GroupPayload fields;
  fields.invite_id = draftId;
  fields.group_name = name;
  fields.single = single;
  const QByteArray payload = _payload(QStringLiteral("group_invite"), fields);

  std::exception_ptr lastError;
  // Stays -1 when the loop has tried every friend; otherwise it is the index of the first friend
  // still without an invitation.
  qsizetype stoppedAt = -1;
  for (qsizetype i = 0; i < chosen.size(); ++i) {
    std::exception_ptr failure;
    try {
      co_await sendInvite(account, chosen[i], payload);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) continue;
    // A rate limit leaves the friend in the draft for the background task, while any other failure
    // strikes the friend from the invitees.
    if (rateLimited(failure)) {
      stoppedAt = i;
      break;
    }
    logInviteFailure(chosen[i]->sid, failure);
    if (models::GroupDraft* held = draftOf(*account, draftId)) held->invitees.removeAll(chosen[i]->sid);
    lastError = failure;
  }
  if (stoppedAt >= 0) {
    // The friend whose send was refused is included. With five friends and a 429 at index 2,
    // mid(2) hands over three, and the first two are not sent to again.
    const QList<FriendPtr> rest = chosen.mid(stoppedAt);
    relayLog(QStringLiteral("group_invite rate limited, %1 left to send in the background").arg(rest.size()));
    _spawn(QStringLiteral("send group invites"),
           [this, account, draftId, rest, payload]() { return _sendInvitesLater(account, draftId, rest, payload); });
  }
  models::GroupDraft* held = draftOf(*account, draftId);
  if (held && !held->invitees.isEmpty()) {
    state_.notifyListeners();
    co_return models::GroupDraft(*held);
  }
  // With no invitee left the draft has no use, so it is removed and the caller gets the last send
  // error, or a general message if none was caught.
  account->groupDrafts.removeIf([&](const models::GroupDraft& kept) { return kept.id == draftId; });
  co_await state_.flush();
  state_.notifyListeners();
  if (lastError) std::rethrow_exception(lastError);
  throw StateError(t(QStringLiteral("邀请没发出去")));
}

// Goes through the friends in order and stays with one until the send succeeds or fails for a
// reason other than the rate limit. Only that second case removes the friend from the draft.
QCoro::Task<void> GroupMessenger::_sendInvitesLater(AccountPtr account, QString draftId, QList<FriendPtr> remaining,
                                                    QByteArray payload) {
  for (const FriendPtr& contact : remaining) {
    for (;;) {
      const models::GroupDraft* draft = draftOf(*account, draftId);
      // Tested before every try, also after a wait, so the sending stops as soon as the draft is
      // gone or seven days old.
      if (!draft || clock_.nowSeconds() - draft->sentAt >= inviteLifetime) co_return;
      // C++ does not allow co_await inside a catch handler, so the exception is carried out of it
      // and the wait happens below.
      std::exception_ptr failure;
      try {
        co_await sendInvite(account, contact, payload);
      } catch (...) {
        failure = std::current_exception();
      }
      if (!failure) break;
      if (rateLimited(failure)) {
        // Uses the wait named by the relay, or 60 seconds if it named none; 60 * 1000 gives the
        // 60000 milliseconds for the sleep.
        co_await clock_.sleep(relayRetryAfter(failure).value_or(rateLimitWaitSeconds) * 1000);
        continue;
      }
      logInviteFailure(contact->sid, failure);
      if (models::GroupDraft* held = draftOf(*account, draftId)) held->invitees.removeAll(contact->sid);
      state_.markDirty();
      state_.notifyListeners();
      break;
    }
  }
}

void GroupMessenger::_autoCreate(AccountPtr account, QString draftId) {
  // Evaluated twice, now and when the spawned task starts, because in between the draft may have
  // been removed or another call may have begun creating it.
  const auto due = [this, account, draftId] {
    const models::GroupDraft* draft = draftOf(*account, draftId);
    return draft && draft->accepted.size() >= minAccepts && !draft->failed(clock_.nowSeconds()) &&
           !creating_.contains(draftId);
  };
  if (!due()) return;
  _spawn(QStringLiteral("create group"), [this, account, draftId, due]() -> QCoro::Task<void> {
    if (!due()) co_return;
    co_await create(account, draftId);
  });
}

// Wraps createNow so that a draft has one attempt at a time. A failure is written to the draft as
// text and also rethrown; the draft itself stays in the list with its accepts.
QCoro::Task<GroupPtr> GroupMessenger::create(AccountPtr account, QString draftId) {
  const std::int64_t now = clock_.nowSeconds();
  models::GroupDraft* found = draftOf(*account, draftId);
  if (found && found->failed(now)) throw StateError(t(QStringLiteral("建群邀请已过期")));
  if (found && found->accepted.size() < minAccepts) {
    throw StateError(t(QStringLiteral("至少 {p0} 位好友同意后才能创建"), {{"p0", QString::number(minAccepts)}}));
  }
  // A missing draft gets this message too, because a finished creation has removed its draft.
  // Nothing suspends between this test and the insert, so two callers cannot both get through.
  if (!found || creating_.contains(draftId)) throw StateError(t(QStringLiteral("这个群正在创建或已经创建")));
  creating_.insert(draftId);
  found->createError.reset();
  state_.notifyListeners();

  GroupPtr group;
  std::exception_ptr failure;
  try {
    auto making = createNow(account, draftId);
    group = co_await std::move(making);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (models::GroupDraft* draft = draftOf(*account, draftId)) draft->createError = errorText(failure);
  }
  // Reached on success and failure alike, because the exception was caught above. An id left in
  // creating_ would block each later attempt and keep maintain from removing the expired draft.
  creating_.remove(draftId);
  state_.notifyListeners();
  if (failure) std::rethrow_exception(failure);
  co_return group;
}

// Expects the draft to exist, which create has checked, since the lookup is dereferenced without a
// test.
QCoro::Task<GroupPtr> GroupMessenger::createNow(AccountPtr account, QString draftId) {
  if (!account->device()) throw StateError(t(QStringLiteral("账号还没有连上中继")));
  // Works from a copy because further accepts can reach the draft during the awaits below; the
  // difference is picked up as late accepts.
  const models::GroupDraft snapshot = *draftOf(*account, draftId);
  const QByteArray gidRaw = randomKey({});
  QList<QByteArray> keyPackages;
  for (const models::GroupAccept& accept : snapshot.accepted) keyPackages.append(accept.keyPackage);
  auto making = groupCreate({.dk_seed = copySecret(account->device()->dk_seed),
                             .identity = _identity(*account),
                             .gid_raw = gidRaw,
                             .name = snapshot.name,
                             .key_packages = keyPackages,
                             .single = snapshot.single});
  const GroupOut out = co_await std::move(making);
  auto reading = groupInfo({.state = out.state});
  const GroupInfo info = co_await std::move(reading);
  // The relay knows the group by this hash of the raw id, while the raw id itself travels in the
  // Welcome payload.
  const QString gid = QString::fromLatin1(models::toBase64Url(info.gid_hash));

  auto group = std::make_shared<models::Group>(gid, 0, out.state);
  group->applyInfo(info);
  group->keyUpdatedAt = clock_.nowSeconds();
  co_await links_.relayClient().createGroup(gid, out.relay_auth);
  // The first commit was already built by groupCreate, so the builder ignores the state it is
  // given and returns a fresh copy of that output on each call.
  CommitBuilder initial = [out](QByteArray) -> QCoro::Task<GroupOut> { co_return GroupOut(out); };
  auto committing = commit(account, group, std::move(initial));
  const GroupCommitResult result = co_await std::move(committing);
  // Throwing here comes before the draft is removed and the group is added, so the account still
  // holds the draft.
  if (!std::holds_alternative<GroupCommitOk>(result)) throw StateError(t(QStringLiteral("建群失败，请重试")));

  QList<QString> accepted;
  for (const models::GroupAccept& accept : snapshot.accepted) accepted.append(accept.sid);
  QList<QString> waiting;
  // Those who have given no answer yet. With invitees A, B, C and D, where A and B accepted and C
  // declined, only D is waiting.
  for (const QString& sid : snapshot.invitees) {
    if (!accepted.contains(sid) && !snapshot.declined.contains(sid) && !snapshot.outdated.contains(sid)) {
      waiting.append(sid);
    }
  }
  group->creator = account->sid();
  group->creationInviteId = snapshot.id;
  // Counted from when the invitations were sent, not from the creation: a group made on day three
  // admits late accepts for four more days.
  group->creationInviteExpires = snapshot.sentAt + inviteLifetime;
  for (const QString& sid : waiting) group->creationInvitees.insert(sid);
  GroupPayload welcome;
  welcome.gid_raw = gidRaw;
  welcome.welcome = out.welcome;
  welcome.invite_id = snapshot.id;
  welcome.expires = group->creationInviteExpires;
  welcome.sids = waiting;
  // The Welcome and the sids that still need it are kept on the group, so a delivery that fails
  // can be repeated by maintain.
  group->welcome = _payload(QStringLiteral("group_welcome"), welcome);
  for (const QString& sid : accepted) group->welcomeTo.insert(sid);

  // Accepts that arrived while the group was made are admitted late.
  QList<models::GroupAccept> late;
  if (models::GroupDraft* draft = draftOf(*account, draftId)) {
    draft->createdGid = gid;
    // If A and B were in the snapshot and C accepted during the commit, only C is late.
    for (const models::GroupAccept& accept : draft->accepted) {
      if (!accepted.contains(accept.sid)) late.append(accept);
    }
  }
  // No suspension separates removing the draft from adding the group, so a reply is matched
  // against one or the other, and one flush stores both changes.
  account->groupDrafts.removeIf([&](const models::GroupDraft& kept) { return kept.id == draftId; });
  state_.addGroup(account, group);
  co_await state_.flush();
  co_await _sendWelcomes(account, group);
  subscribe(account, group);
  for (const models::GroupAccept& accept : late) co_await _admitLate(account, group, accept.sid, accept.keyPackage);
  co_return group;
}

// Sends to each sid in welcomeTo and removes it once the send succeeded or the sid is no longer a
// friend. A failed send is logged and leaves its sid in place for the next call; the Welcome is
// discarded when the set is empty.
QCoro::Task<void> GroupMessenger::_sendWelcomes(AccountPtr account, GroupPtr group) {
  if (!group->welcome) co_return;
  // One buffer for every first member, so a big Welcome is uploaded once.
  const auto welcome = std::make_shared<const QByteArray>(*group->welcome);
  // A copy, because the loop removes entries from welcomeTo.
  const QList<QString> owed(group->welcomeTo.begin(), group->welcomeTo.end());
  for (const QString& sid : owed) {
    if (const FriendPtr contact = firstFriend(*account, sid)) {
      std::exception_ptr failure;
      try {
        co_await _sendBig(account, contact, welcome);
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) {
        relayLog(QStringLiteral("group_welcome to %1 failed: ").arg(logSid(sid)) + logErr(failure));
        continue;
      }
    }
    group->welcomeTo.remove(sid);
  }
  if (group->welcomeTo.isEmpty()) group->welcome.reset();
  state_.markDirty();
}

// Turns a late accept into a member invite that already has its key package, stores it, and lets
// _proposeLate decide when to propose it.
QCoro::Task<void> GroupMessenger::_admitLate(AccountPtr account, GroupPtr group, QString sid, QByteArray keyPackage) {
  if (!group->admitsLate(sid, clock_.nowSeconds())) co_return;
  // An invite for this sid under any id is enough to stop here, so a repeated accept queues
  // nothing twice.
  if (std::ranges::any_of(group->invites, [&](const models::MemberInvite& invite) { return invite.sid == sid; })) {
    co_return;
  }
  models::MemberInvite invite;
  invite.id = group->creationInviteId;
  invite.sid = sid;
  invite.at = clock_.nowSeconds();
  invite.keyPackage = keyPackage;
  group->invites.append(std::move(invite));
  co_await state_.flush();
  relayLog(QStringLiteral("late accept of the creation invite: queued add ") + logSid(sid));
  co_await _proposeLate(account, group);
}

// Adds late accepters through proposals, which only the group's creator makes, and keeps about two
// of them in flight at once. The others wait for a recheck.
QCoro::Task<void> GroupMessenger::_proposeLate(AccountPtr account, GroupPtr group) {
  if (group->dropped || group->status != models::GroupStatus::active || group->creator != account->sid()) co_return;
  const std::int64_t now = clock_.nowSeconds();
  QList<QString> candidates;
  // Keys are collected and not pointers, because invites can change during the co_await below; the
  // two lookups that follow search afresh each time.
  for (const models::MemberInvite& invite : group->invites) {
    if (invite.id == group->creationInviteId && invite.keyPackage && !invite.welcome) {
      candidates.append(_inviteKey(invite.id, invite.sid));
    }
  }
  const auto inviteOf = [&](const QString& key) -> const models::MemberInvite* {
    for (const models::MemberInvite& invite : group->invites) {
      if (_inviteKey(invite.id, invite.sid) == key) return &invite;
    }
    return nullptr;
  };
  const auto proposalOf = [&](const QString& key) -> const models::GroupProposal* {
    const models::MemberInvite* invite = inviteOf(key);
    return invite && invite->proposalId ? group->proposals.find(*invite->proposalId) : nullptr;
  };
  int inFlight = 0;
  for (const QString& key : candidates) {
    const models::GroupProposal* proposal = proposalOf(key);
    // A proposal occupies a place for its first 300 seconds. With expires at 605800 the limit is
    // 605800 - 604800 + 300 = 1300, so it counts while now is below 1300 and afterwards frees the
    // place even if still open.
    if (proposing_.contains(key) || (proposal && now < proposal->expires - inviteLifetime + proposalSettles)) {
      ++inFlight;
    }
  }
  for (const QString& key : candidates) {
    if (inFlight >= lateProposalsInFlight) break;
    if (proposalOf(key) || proposing_.contains(key)) continue;
    co_await _proposeInvite(account, group, key);
    ++inFlight;
  }
  // _proposeInvite only starts a task, so its outcome is unknown here. A candidate without a
  // proposal, or with one still being made, therefore calls for another look.
  if (std::ranges::any_of(candidates, [&](const QString& key) { return !proposalOf(key) || proposing_.contains(key); })) {
    _recheckLater(account, group);
  }
}

bool GroupMessenger::_isLateJoin(const models::Group& group, const models::GroupProposal& proposal,
                                 std::int64_t now) const {
  return isLateJoin(group, proposal, now);
}

}  // namespace velaro::app::messaging
