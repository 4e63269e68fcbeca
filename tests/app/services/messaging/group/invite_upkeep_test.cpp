/*
 * Checks when invitations lapse, when they still count as under way and when they must be proposed
 * again. The rules are called with a fixed current time, so each limit is tested to the second.
 * Which limit applies depends on how far the invitation has come: unproposed, proposed, committed
 * or holding a Welcome.
 */
#include "services/messaging/group/invite_upkeep.h"

#include <gtest/gtest.h>

#include "group_fixture.h"

namespace velaro::app::messaging {
namespace VELARO_FILE_SCOPE {

using models::MemberInvite;

constexpr std::int64_t now = 1'750'000'000;

TEST(InviteUpkeep, ReceivedInvitationsAreKeptFourWeeks) {
  EXPECT_FALSE(receivedInviteStale({.at = now - 2'419'199}, now));
  // 28 days are 2,419,200 seconds, and the invitation is already stale at exactly that age.
  EXPECT_TRUE(receivedInviteStale({.at = now - 2'419'200}, now));
}

TEST(InviteUpkeep, MemberInvitesWithoutAWelcomeRunOut) {
  struct Case {
    const char* name;
    MemberInvite invite;
    bool stale;
  };
  // An unproposed invitation is measured from its own time, two weeks; a proposed one from its
  // proposal's expiry, one week. The zero times show that age no longer matters once a proposal or
  // a Welcome exists.
  const Case cases[] = {
      {"unproposed, two weeks less a second", {.at = now - 1'209'599}, false},
      {"unproposed, two weeks", {.at = now - 1'209'600}, true},
      {"proposal expired a week less a second ago",
       {.at = 0, .proposalId = "p", .expires = now - 604'799},
       false},
      {"proposal expired a week ago", {.at = 0, .proposalId = "p", .expires = now - 604'800}, true},
      {"holding an undelivered Welcome", {.at = 0, .proposalId = "p", .welcome = "w"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(memberInviteStale(c.invite, now), c.stale) << c.name;
}

TEST(InviteUpkeep, PendingWhileItsProposalIsOpenOrItsCommitIsKnown) {
  models::Group group = testing::groupOf(4);
  group.proposals.insertOrAssign("open", {.id = "open", .expires = now + 1});
  // A proposal whose expiry equals the current second has already ended.
  group.proposals.insertOrAssign("ended", {.id = "ended", .expires = now});
  EXPECT_FALSE(invitePending(group, {.sid = "x"}, now));
  EXPECT_TRUE(invitePending(group, {.sid = "x", .proposalId = "open"}, now));
  EXPECT_FALSE(invitePending(group, {.sid = "x", .proposalId = "ended"}, now));
  EXPECT_FALSE(invitePending(group, {.sid = "x", .proposalId = "gone"}, now));
  // The proposal is no longer in the group, but a known committer keeps the invitation pending.
  EXPECT_TRUE(invitePending(group, {.sid = "x", .proposalId = "gone", .committer = "m1"}, now));
  EXPECT_TRUE(invitePending(group, {.sid = "x", .welcome = "w"}, now));
  EXPECT_EQ(expiredProposals(group, now), QStringList{"ended"});
}

TEST(InviteUpkeep, AcceptedMemberInvitationsAreProposedAgain) {
  models::Group group = testing::groupOf(4);
  group.creationInviteId = "creation";
  // Needs a key package, and neither a proposal nor a Welcome yet. The invitation that belongs to
  // the group's creation is left out even with a key package.
  EXPECT_TRUE(inviteNeedsProposal(group, {.id = "i", .keyPackage = "kp"}));
  EXPECT_FALSE(inviteNeedsProposal(group, {.id = "i"}));
  EXPECT_FALSE(inviteNeedsProposal(group, {.id = "i", .keyPackage = "kp", .proposalId = "p"}));
  EXPECT_FALSE(inviteNeedsProposal(group, {.id = "i", .keyPackage = "kp", .welcome = "w"}));
  EXPECT_FALSE(inviteNeedsProposal(group, {.id = "creation", .keyPackage = "kp"}));  // a late admission
}

}  // namespace
}  // namespace velaro::app::messaging
