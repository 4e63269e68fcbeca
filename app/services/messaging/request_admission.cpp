/*
 * Decides what becomes of an introduction by reading the account's invites, referrals, friends,
 * groups and requests, without changing them. A friend request first has to clear the grounds for
 * refusal, then the case where both sides asked, and is otherwise held with a follow-up step for
 * the caller. A renewal is instead matched to one of the accounts that share the SID.
 */
#include "services/messaging/request_admission.h"

#include <algorithm>

#include "models/times.h"

namespace velaro::app::messaging {

namespace {

using models::SubAccount;

bool hasFriend(const SubAccount& account, const QString& sid) {
  return std::ranges::any_of(account.friends, [&](const auto& contact) { return contact->sid == sid; });
}

const models::Friend* friendOf(const SubAccount& account, const QString& sid) {
  for (const auto& contact : account.friends) {
    if (contact->sid == sid) return contact.get();
  }
  return nullptr;
}

bool sharesActiveGroup(const SubAccount& account, const QString& sid) {
  return std::ranges::any_of(account.groups, [&](const auto& group) {
    return group->status == models::GroupStatus::active && !group->dropped &&
           std::ranges::any_of(group->members, [&](const auto& member) { return member.sid == sid; });
  });
}

Admission refuse(QString reason) { return {.outcome = Admission::Outcome::refuse, .reason = std::move(reason)}; }

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

// admitFriendRequest repeats neither of these checks, so the caller has to ask here as well.
std::optional<QString> introProblem(const SubAccount& account, const Intro& intro) {
  if (intro.ns != u"default") return QStringLiteral("ns=") + intro.ns;
  if (account.isBlocked(intro.sid)) return QStringLiteral("friend_req from a blocked contact");
  return std::nullopt;
}

Admission admitFriendRequest(const SubAccount& account, const Intro& intro, std::int64_t now) {
  const QString& sender = intro.sid;
  const models::Friend* known = friendOf(account, sender);
  // An invite that is given must hold up by itself: an unknown or expired one refuses even a
  // friend or a referred SID.
  if (!intro.invite.isEmpty()) {
    const auto* expiry = account.invites.find(intro.invite);
    // The end second is already over: an invite ending at 1,000 passes at 999 and fails at 1,000.
    const bool expired = expiry && now >= models::unixSeconds(*expiry);
    if (!expiry || expired) {
      return refuse(QStringLiteral("invite known=") + flag(expiry != nullptr) + QStringLiteral(" expired=") +
                    flag(expired));
    }
    // A token that came with a referral works only for the SID named there; other invites have no
    // entry and pass.
    if (const auto* referred = account.referralInvites.find(intro.invite); referred && *referred != sender) {
      return refuse(QStringLiteral("referral invite of someone else"));
    }
    for (const auto& sibling : account.siblings()) {
      if (hasFriend(*sibling, sender)) {
        return refuse(QStringLiteral("already a friend of another account of the same SID"));
      }
    }
  } else {
    const auto* referredUntil = account.referrals.find(sender);
    // One ground is enough: a friend that is not a demo, a shared active group, or a referral that
    // is still running.
    const bool admitted = (known && !known->demo) || sharesActiveGroup(account, sender) ||
                          (referredUntil && *referredUntil > now);
    if (!admitted) return refuse(QStringLiteral("friend_req without invite from a stranger"));
  }
  // Equal times pass; only an older device key is refused, so a late request cannot set the
  // friend's key back.
  if (known && intro.dk_created < known->peerDkCreated) return refuse(QStringLiteral("friend_req with an older DK"));

  // Both sides compare the same two SIDs, so the condition picks one: between "A" and "B", the
  // side of "A" accepts and "B" goes on to hold. A pending renewal does not count as crossing.
  if (const auto* ours = account.pending.find(sender); ours && !ours->renew && account.sid() < sender) {
    return {.outcome = Admission::Outcome::acceptCrossing};
  }
  const bool held = std::ranges::any_of(account.requests, [&](const auto& request) { return request.sid == sender; });
  // The limit stops new senders only; one whose request is already held may still pass.
  if (!held && account.requests.size() >= 100) return refuse(QStringLiteral("too many pending requests"));

  Admission admission{.outcome = Admission::Outcome::hold};
  // The copy invite is tested first, so it takes precedence over the master's automatic
  // acceptance.
  if (!intro.invite.isEmpty() && account.copyInvites.contains(intro.invite)) {
    admission.then = Admission::Then::acceptContactCopy;
  } else if (account.master().autoAcceptFriends) {
    admission.then = Admission::Then::acceptAutomatically;
  }
  return admission;
}

// Remembers the first account as a fallback while it looks for the friend; null when the master
// has none with this SID. The returned pointer does not own the account.
const SubAccount* renewalOwner(const SubAccount& account, const QString& senderSid) {
  const SubAccount* first = nullptr;
  for (const auto& candidate : account.master().accountsOf(account.sid())) {
    if (hasFriend(*candidate, senderSid)) return candidate.get();
    if (!first) first = candidate.get();
  }
  return first;
}

}  // namespace velaro::app::messaging
