/*
 * Checks how a proposal turns a member list and metadata into the expected change, without keys or
 * a real group. Each case feeds a made-up roster to apply_admin_proposal and compares the new
 * members, the new metadata and the lists of adds and removals. The results tie together: a role
 * change may promote somebody else to keep three admins, and an executed proposal leaves its ID in
 * the metadata. Refusals are compared by their full text.
 */
#include "group/admin_proposal.h"

#include <gtest/gtest.h>

#include "support/failure.h"
#include "test_roles.h"

namespace velaro::group {
namespace VELARO_FILE_SCOPE {

using testing::admin_sids;
using testing::group_of;
using testing::sid_of;
using velaro::testing::failure_of;

pb::AdminProposal proposal(std::string type, std::string sid = "", bool rejoin = false,
                           std::string text = "") {
  // The ID is fixed, so successful cases end their executed list with id-1, and the one-byte key
  // package is easy to find again in adds.
  return {"id-1", std::move(type), std::move(sid), {0x09}, rejoin, std::move(text), 0};
}

// One ID is already recorded, which shows that a new one is appended after it and does not replace
// it.
const pb::Meta kMeta{"name", "", {"old"}};

ExpectedChange carry_out(const pb::AdminProposal& p, const std::vector<pb::Member>& members,
                         const pb::Meta& meta = kMeta) {
  return apply_admin_proposal(p, members, meta);
}

TEST(AdminProposal, MetadataChanges) {
  const auto renamed = carry_out(proposal("rename", "", false, "新"), group_of(4));
  EXPECT_EQ(renamed.meta, (pb::Meta{"新", "", {"old", "id-1"}}));
  EXPECT_EQ(renamed.members, group_of(4));
  EXPECT_TRUE(renamed.adds.empty());
  EXPECT_TRUE(renamed.removals.empty());

  EXPECT_EQ(carry_out(proposal("announce", "", false, "a"), group_of(4)).meta,
            (pb::Meta{"name", "a", {"old", "id-1"}}));
}

TEST(AdminProposal, AddingAndRejoining) {
  const auto added = carry_out(proposal("add_member", "new"), group_of(4));
  auto expected = group_of(4);
  // Orders 0 to 3 are taken, so the newcomer gets 4.
  expected.push_back({"new", 4, false});
  EXPECT_EQ(added.members, expected);
  EXPECT_EQ(added.adds, (std::vector<std::pair<std::string, Bytes>>{{"new", {0x09}}}));
  EXPECT_TRUE(added.removals.empty());

  // A gap in the join orders: the next one follows the largest.
  auto gap = group_of(3);
  gap.push_back({"late", 7, false});
  EXPECT_EQ(carry_out(proposal("add_member", "new"), gap).members.back(), (pb::Member{"new", 8, false}));

  // A rejoin lists m3 under both removals and adds, yet the roster stays equal: the join order and
  // admin flag survive the change of key package.
  const auto rejoined = carry_out(proposal("add_member", "m3", true), group_of(4));
  EXPECT_EQ(rejoined.members, group_of(4));
  EXPECT_EQ(rejoined.removals, std::vector<std::string>{"m3"});
  EXPECT_EQ(rejoined.adds, (std::vector<std::pair<std::string, Bytes>>{{"m3", {0x09}}}));
}

TEST(AdminProposal, AdminChangesTopUpFromTheEarliestJoined) {
  // Of the admins m0, m1 and m2, two remain, so m3 is promoted. The revoked m1 joined earlier but
  // is passed over, or the revocation would undo itself.
  EXPECT_EQ(admin_sids(carry_out(proposal("revoke_admin", "m1"), group_of(5)).members),
            (std::vector<std::string>{"m0", "m2", "m3"}));
  // With four admins, three remain after the revocation, so the same list results without a
  // promotion.
  EXPECT_EQ(admin_sids(carry_out(proposal("revoke_admin", "m1"), group_of(5, 4)).members),
            (std::vector<std::string>{"m0", "m2", "m3"}));

  // Removal tops up too: m0 and m2 remain as admins and m3 joins them, in a group that is now at
  // its minimum of three.
  const auto removed = carry_out(proposal("remove_member", "m1"), group_of(4));
  EXPECT_EQ(removed.removals, std::vector<std::string>{"m1"});
  EXPECT_EQ(admin_sids(removed.members), (std::vector<std::string>{"m0", "m2", "m3"}));
  EXPECT_EQ(removed.members.size(), 3u);

  EXPECT_EQ(admin_sids(carry_out(proposal("appoint_admin", "m3"), group_of(5)).members),
            (std::vector<std::string>{"m0", "m1", "m2", "m3"}));
}

TEST(AdminProposal, Refusals) {
  auto executed = kMeta;
  executed.executed.push_back("id-1");
  // Rows differ from a valid change by what they name or by a limit passed by one: 65 characters
  // against 64, 1001 against 1000, a sixth admin against five. "dissolve" appears twice to fix the
  // order of checks, as a used ID is reported before an unsuitable type. Revoking m1 in a group of
  // three fails because m1 is the only member left to promote. Type names are case-sensitive, so
  // "Rename" is unknown.
  const struct {
    pb::AdminProposal proposal;
    std::vector<pb::Member> members;
    pb::Meta meta;
    const char* failure;
  } cases[] = {
      {{"", "rename", "", {}, false, "x", 0}, group_of(4), kMeta, "提案 ID 为空"},
      {proposal("dissolve"), group_of(4), executed, "提案已经执行过"},
      {proposal("add_member", "m2"), group_of(4), kMeta, "已经是群成员"},
      {proposal("add_member", "new"), group_of(1000), kMeta, "群已满 1000 人"},
      {proposal("add_member", "new", true), group_of(4), kMeta, "重新入群的人不在群里"},
      {proposal("revoke_admin", "m3"), group_of(4), kMeta, "被撤销的人不是管理员"},
      {proposal("revoke_admin", "m1"), group_of(3), kMeta, "执行后管理员不足 3 人且无法补足"},
      {proposal("remove_member", "x"), group_of(4), kMeta, "被移除的人不在群里"},
      {proposal("remove_member", "m2"), group_of(3), kMeta, "移除后不足 3 人"},
      {proposal("appoint_admin", "m1"), group_of(6), kMeta, "被任命的人不是非管理员成员"},
      {proposal("appoint_admin", "x"), group_of(6), kMeta, "被任命的人不是非管理员成员"},
      {proposal("appoint_admin", "m5"), group_of(6, 5), kMeta, "管理员已满 5 人"},
      {proposal("dissolve"), group_of(4), kMeta, "提案类型 dissolve 不能用 Commit 执行"},
      {proposal("Rename", "", false, "x"), group_of(4), kMeta, "提案类型 Rename 不能用 Commit 执行"},
      {proposal("rename", "", false, std::string(65, 'n')), group_of(4), kMeta, "群名超过 64 个字"},
      {proposal("announce", "", false, std::string(1001, 'a')), group_of(4), kMeta, "群公告超过 1000 个字"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure_of([&] { carry_out(c.proposal, c.members, c.meta); }), c.failure);
}

TEST(AdminProposal, KeepsTheLastHundredExecutedIds) {
  pb::Meta full{"name", "", {}};
  // Fills the list to its limit with m0 to m99. The rename adds id-1 as the 101st entry, which
  // pushes out the oldest, m0.
  for (int i = 0; i < 100; ++i) full.executed.push_back(sid_of(static_cast<std::uint32_t>(i)));
  const auto executed = carry_out(proposal("rename", "", false, "n"), group_of(4), full).meta.executed;
  // Asserted, not just expected, because front() and back() on an empty vector are undefined.
  ASSERT_EQ(executed.size(), 100u);
  EXPECT_EQ(executed.front(), "m1");
  EXPECT_EQ(executed.back(), "id-1");
}

}  // namespace
}  // namespace velaro::group
