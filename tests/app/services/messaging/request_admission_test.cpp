/*
 * Checks how an incoming friend request is judged. A table of cases drives admitFriendRequest(): a
 * setup step changes a freshly built account and request, then the outcome is compared along with
 * either the refusal reason or the follow-up action. Two shorter tests cover introProblem(), which
 * returns a reason or nothing, and renewalOwner(), which picks the account a renewal belongs to.
 * Time is passed in as a fixed number of seconds, so expiry limits are tested to the second.
 */
#include "services/messaging/request_admission.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velaro::app::messaging {
namespace VELARO_FILE_SCOPE {

// Expiry cases sit on both sides of this second: an invite or referral ending at now + 1 still
// counts, one ending at exactly now has run out.
constexpr std::int64_t now = 1'000'000;

struct Case {
  const char* name;
  // Runs just before the decision, so a lambda states just what differs from a stranger without an
  // invite.
  std::function<void(models::SubAccount&, Intro&)> setUp;
  Admission::Outcome outcome;
  const char* reason;  // for refusals
  // Cases that leave this out expect wait. It is compared for outcomes other than refuse, so a
  // plain hold also proves that nothing is accepted by itself.
  Admission::Then then = Admission::Then::wait;
};

// Two accounts with the same SID under one master. The master is declared first because members
// are built in declaration order and both accounts need it; master.subs then links back to them.
class Accounts {
 public:
  Accounts() : master("m", SecretBytes::copyOf(QByteArray(32, 1))) {
    account = std::make_shared<models::SubAccount>(SubAccountKeys{.sid = "M-own", .uid = "u1", .username = "me"},
                                                   master);
    sibling = std::make_shared<models::SubAccount>(SubAccountKeys{.sid = "M-own", .uid = "u2", .username = "me2"},
                                                   master);
    master.subs = {account, sibling};
  }
  models::MasterAccount master;
  std::shared_ptr<models::SubAccount> account;
  std::shared_ptr<models::SubAccount> sibling;
};

// Gives the request a token that the account knows. The expiry is converted to a time value here,
// whereas referrals and copyInvites take plain seconds.
void invite(models::SubAccount& account, Intro& intro, std::int64_t expiry) {
  intro.invite = "tok";
  account.invites.insertOrAssign("tok", models::timeFromSeconds(expiry));
}

void befriended(models::SubAccount& account, const QString& sid, std::int64_t dkCreated = 0) {
  auto contact = std::make_shared<models::Friend>(sid);
  contact->peerDkCreated = dkCreated;
  account.friends.append(contact);
}

TEST(RequestAdmission, DecisionTable) {
  using O = Admission::Outcome;
  const Case cases[] = {
      {"stranger without invite", [](auto&, auto&) {}, O::refuse, "friend_req without invite from a stranger"},
      {"valid invite", [](auto& a, auto& i) { invite(a, i, now + 1); }, O::hold, ""},
      {"invite expiring now", [](auto& a, auto& i) { invite(a, i, now); }, O::refuse, "invite known=true expired=true"},
      {"unknown invite", [](auto&, auto& i) { i.invite = "other"; }, O::refuse, "invite known=false expired=false"},
      {"referral token of someone else",
       [](auto& a, auto& i) {
         // The token is still valid; the refusal comes from its being tied to Z-somebody while the
         // sender is P-peer.
         invite(a, i, now + 10);
         a.referralInvites.insertOrAssign("tok", "Z-somebody");
       },
       O::refuse, "referral invite of someone else"},
      {"referral token of the sender",
       [](auto& a, auto& i) {
         invite(a, i, now + 10);
         a.referralInvites.insertOrAssign("tok", "P-peer");
       },
       O::hold, ""},
      {"sibling already friends",
       [](auto& a, auto& i) {
         invite(a, i, now + 10);
         // The friendship is added to the siblings of the asked account, so even a valid invite
         // does not help.
         for (const auto& s : a.siblings()) befriended(*s, "P-peer");
       },
       O::refuse, "already a friend of another account of the same SID"},
      {"known friend renews without invite", [](auto& a, auto&) { befriended(a, "P-peer"); }, O::hold, ""},
      {"known friend with an older DK",
       [](auto& a, auto& i) {
         befriended(a, "P-peer", 500);
         // 499 is below the 500 recorded for this friend, so the request is older than what is
         // already known.
         i.dk_created = 499;
       },
       O::refuse, "friend_req with an older DK"},
      {"demo friend is a stranger",
       [](auto& a, auto&) {
         befriended(a, "P-peer");
         a.friends.first()->demo = true;
       },
       O::refuse, "friend_req without invite from a stranger"},
      {"member of an active group",
       [](auto& a, auto&) {
         auto group = std::make_shared<models::Group>();
         group->members.append({.sid = "P-peer"});
         a.groups.append(group);
       },
       O::hold, ""},
      {"member of a left group",
       [](auto& a, auto&) {
         auto group = std::make_shared<models::Group>();
         group->members.append({.sid = "P-peer"});
         // The membership is the same as in the case before; the left status alone turns hold into
         // refuse.
         group->status = models::GroupStatus::left;
         a.groups.append(group);
       },
       O::refuse, "friend_req without invite from a stranger"},
      {"referred until later", [](auto& a, auto&) { a.referrals.insertOrAssign("P-peer", now + 1); }, O::hold, ""},
      {"referral ended now", [](auto& a, auto&) { a.referrals.insertOrAssign("P-peer", now); }, O::refuse,
       "friend_req without invite from a stranger"},
      {"crossing, our SID smaller",
       [](auto& a, auto& i) {
         invite(a, i, now + 10);
         // Our own request to P-peer is still open when theirs arrives. M-own sorts before P-peer,
         // and this side accepts at once instead of holding.
         a.pending.insertOrAssign("P-peer", models::PendingRequest{.peerSid = "P-peer"});
       },
       O::acceptCrossing, ""},
      {"crossing renewal is not a crossing",
       [](auto& a, auto& i) {
         invite(a, i, now + 10);
         a.pending.insertOrAssign("P-peer", models::PendingRequest{.peerSid = "P-peer", .renew = true});
       },
       O::hold, ""},
      {"100 held from others",
       [](auto& a, auto& i) {
         invite(a, i, now + 10);
         // Adds X0 to X99, so 100 requests from others are waiting and a further sender is refused
         // despite a valid invite.
         for (int n = 0; n < 100; ++n) a.requests.append({.sid = QStringLiteral("X%1").arg(n)});
       },
       O::refuse, "too many pending requests"},
      {"100 held, one from the sender",
       [](auto& a, auto& i) {
         invite(a, i, now + 10);
         for (int n = 0; n < 99; ++n) a.requests.append({.sid = QStringLiteral("X%1").arg(n)});
         // Again 100 entries are waiting, but one is from P-peer, so the sender already has a
         // place and is not refused.
         a.requests.append({.sid = "P-peer"});
       },
       O::hold, ""},
      {"contact-copy code accepts",
       [](auto& a, auto& i) {
         invite(a, i, now + 10);
         a.copyInvites.insertOrAssign("tok", now + 10);
       },
       O::hold, "", Admission::Then::acceptContactCopy},
      {"automatic acceptance switch",
       [](auto& a, auto& i) {
         invite(a, i, now + 10);
         a.master().autoAcceptFriends = true;
       },
       O::hold, "", Admission::Then::acceptAutomatically},
      {"a referral token never accepts by itself",
       [](auto& a, auto& i) {
         invite(a, i, now + 10);
         a.referralInvites.insertOrAssign("tok", "P-peer");
       },
       O::hold, "", Admission::Then::wait},
  };
  for (const Case& c : cases) {
    Accounts accounts;
    Intro intro{.ns = "default", .sid = "P-peer"};
    c.setUp(*accounts.account, intro);
    const Admission admission = admitFriendRequest(*accounts.account, intro, now);
    EXPECT_EQ(admission.outcome, c.outcome) << c.name;
    if (c.outcome == O::refuse) {
      EXPECT_EQ(admission.reason, c.reason) << c.name;
    } else {
      EXPECT_EQ(admission.then, c.then) << c.name;
    }
  }
}

TEST(RequestAdmission, NamespaceAndBlockListComeFirst) {
  Accounts accounts;
  Intro intro{.ns = "other", .sid = "P-peer"};
  EXPECT_EQ(introProblem(*accounts.account, intro), "ns=other");
  intro.ns = "default";
  EXPECT_EQ(introProblem(*accounts.account, intro), std::nullopt);
  // The same request passed a moment ago; the block list entry, keyed by SID, is the one thing
  // that changed.
  accounts.account->blocked.insertOrAssign("P-peer", "name");
  EXPECT_EQ(introProblem(*accounts.account, intro), "friend_req from a blocked contact");
}

TEST(RequestAdmission, RenewalBelongsToTheFirstAccountWithTheFriend) {
  Accounts accounts;
  // With no friend entry in either account, the asked account itself is the owner.
  EXPECT_EQ(renewalOwner(*accounts.account, "P-peer"), accounts.account.get());
  befriended(*accounts.sibling, "P-peer");
  EXPECT_EQ(renewalOwner(*accounts.account, "P-peer"), accounts.sibling.get());
}

}  // namespace
}  // namespace velaro::app::messaging
