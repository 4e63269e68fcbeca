/*
 * Follows commits that need no proposal, namely self-updates and departures, from staging to
 * merging, clearing or being overtaken. A staged commit lives inside the returned state, so a test
 * picks its path by choosing which state it passes on: the member's own, the staged one or a
 * cleared one. Relay tokens tie the steps together, as the next token of a staged commit becomes
 * the current one once that commit is merged.
 */
#include "group/commits.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "support/failure.h"

namespace velaro::group {
namespace VELARO_FILE_SCOPE {

using testing::kNow;
using velaro::testing::failure_of;

class Commits : public testing::EngineFixture {
 protected:
  std::vector<GroupMember> roles_of(std::size_t index) { return info(index).members; }
  GroupMember member(std::size_t index, bool admin) {
    // The index doubles as the join order because create() invites people in index order.
    return {person(index).sid(), static_cast<std::uint32_t>(index), admin};
  }
};

TEST_F(Commits, OneCommitPendsAtATime) {
  create(3);
  // The results below are never stored back, so this stays the state without a pending commit and
  // serves as the baseline.
  const Bytes& state = person(1).state;
  const GroupOut update = group_self_update(state, person(1).seed(), kNow);
  EXPECT_TRUE(update.welcome.empty());
  EXPECT_EQ(update.relay_auth, info(1).relay_auth);
  EXPECT_EQ(update.next_relay_auth.size(), 32u);
  EXPECT_NE(update.next_relay_auth, update.relay_auth);
  EXPECT_TRUE(group_info(update.state).pending_commit);
  EXPECT_EQ(failure_of([&] { group_self_update(update.state, person(1).seed(), kNow); }),
            "还有未合并的 Commit");

  const Bytes cleared = group_clear_pending(update.state);
  // Clearing restores the whole view, current relay token included, and a second clear changes
  // nothing.
  EXPECT_EQ(group_info(cleared), info(1));
  EXPECT_EQ(group_clear_pending(cleared), cleared);
  EXPECT_NO_THROW(group_self_update(cleared, person(1).seed(), kNow));

  // Nothing pending: merging changes nothing.
  EXPECT_EQ(group_merge_pending(state), state);
  const GroupInfo merged = group_info(group_merge_pending(update.state));
  // Creating the group led to epoch 1, so the merged update is epoch 2.
  EXPECT_EQ(merged.epoch, 2);
  EXPECT_EQ(merged.relay_auth, update.next_relay_auth);
}

// The relay checks these tokens, so the label and the context are fixed:
// the exporter of the epoch with "im/relay-auth" over the group id.
TEST_F(Commits, RelayTokensAreTheExporterOfTheirEpoch) {
  create(3);
  const GroupOut update = group_self_update(person(1).state, person(1).seed(), kNow);
  // The staged state holds both epochs: the group itself still exports for the current one and its
  // pending commit for the next.
  const mls::Group group = load_group(update.state);
  EXPECT_EQ(update.relay_auth, group.export_secret("im/relay-auth", gid, 32).to_bytes());
  EXPECT_EQ(update.next_relay_auth,
            group.pending_commit()->export_secret("im/relay-auth", gid, 32).to_bytes());
}

TEST_F(Commits, StateAndSeedAreCheckedFirst) {
  create(3);
  // State and seed are both bad here, and the state is the one reported.
  EXPECT_EQ(failure_of([&] { group_self_update(Bytes{0x01, 0x02}, Bytes(31, 0), kNow); }), "群状态格式错误");
  EXPECT_EQ(failure_of([&] { group_self_update(person(1).state, Bytes(31, 0), kNow); }),
            "Ed25519 种子 长度应为 32 字节，实际 31");
  // A seed of the right length that belongs to another member passes the length check and fails
  // only when the commit is made.
  EXPECT_TRUE(failure_of([&] {
                group_self_update(person(1).state, person(2).seed(), kNow);
              }).starts_with("生成 Commit 失败："));
}

TEST_F(Commits, AnotherMembersCommitWinsOverThePendingOne) {
  create(3);
  // Both commits start from the same epoch, so only one can take effect. Processing person 2's
  // drops person 1's pending commit, and clearing afterwards finds nothing to do.
  const GroupOut mine = group_self_update(person(1).state, person(1).seed(), kNow);
  const GroupOut theirs = group_self_update(person(2).state, person(2).seed(), kNow);
  const GroupProcessed seen = group_process(mine.state, theirs.commit);
  EXPECT_EQ(seen.kind, "commit");
  EXPECT_FALSE(seen.info.pending_commit);
  EXPECT_EQ(seen.info.relay_auth, theirs.next_relay_auth);
  EXPECT_EQ(group_clear_pending(seen.state), seen.state);
}

TEST_F(Commits, DepartureOfOneOfThreeAdminsPromotesTheEarliestMember) {
  create(5);
  // Person 4 is no admin, yet may commit the departure. Admins 0 and 1 remain, and person 3 is
  // promoted as the earliest-joined of the others.
  depart(2, 4);
  EXPECT_EQ(roles_of(0),
            (std::vector<GroupMember>{member(0, true), member(1, true), member(3, true), member(4, false)}));
  expect_agreement();
  // Person 4 leaves without being an admin, so the three admins stay as they are and no one is
  // promoted.
  depart(4, 0);
  EXPECT_EQ(roles_of(1), (std::vector<GroupMember>{member(0, true), member(1, true), member(3, true)}));
  expect_agreement();
}

TEST_F(Commits, ARemovedMemberCannotMergeOrLeave) {
  create(4);
  depart(3, 0);
  EXPECT_FALSE(info(3).active);
  // The state of a removed member can still be read, but merging fails even with nothing pending,
  // where an active member would get its state back unchanged.
  EXPECT_TRUE(failure_of([&] { group_merge_pending(person(3).state); }).starts_with("合并 Commit 失败："));
  EXPECT_TRUE(failure_of([&] { group_leave(person(3).state, person(3).seed()); }).starts_with("退群失败："));
}

}  // namespace
}  // namespace velaro::group
