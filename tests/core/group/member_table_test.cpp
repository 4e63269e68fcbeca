/*
 * Checks the table that maps each SID to its device key and leaf, and the comparison of that table
 * with the roles extension. members_by_sid verifies the credential of each leaf that comes without
 * a known SID and reports the result through a callback, so a caller can keep it. The finished
 * table then serves lookups in both directions and the roles check. Duplicates, unknown members
 * and bad credentials are errors, never skipped entries.
 */
#include "group/member_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/failure.h"
#include "test_member.h"

namespace velaro::group {
namespace VELARO_FILE_SCOPE {

using testing::TestMember;
using testing::TestTree;
using velaro::testing::failure_of;

class MemberTableTest : public ::testing::Test {
 protected:
  TestMember alice{0x31};
  TestMember bob{0x32};
  TestMember carol{0x33};
};

TEST_F(MemberTableTest, MapsEachSidToItsLeaf) {
  // Leaves follow the order of the list, so alice is at 0, bob at 1 and carol at 2.
  const TestTree tree{&alice, &bob, &carol};
  const MemberTable table = tree.table();
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table.at(bob.sid), (MemberEntry{bob.device.dk_pub, 1}));
  EXPECT_EQ(table.at(carol.sid), (MemberEntry{carol.device.dk_pub, 2}));

  const auto sids = sids_by_leaf(table);
  EXPECT_EQ(removed_sid(sids, 0), alice.sid);
  EXPECT_EQ(removed_leaf(table, carol.sid), 2u);
  // Leaf 3 is one past the last. An unknown leaf and an unknown SID give the same error.
  EXPECT_EQ(failure_of([&] { removed_sid(sids, 3); }), "被移除的人不在群里");
  EXPECT_EQ(failure_of([&] { removed_leaf(table, "nobody"); }), "被移除的人不在群里");
}

TEST_F(MemberTableTest, RefusesOneSidAtTwoLeavesAndBadCredentials) {
  // Alice's credential is valid at both leaves; it is the repeated SID that is refused.
  const TestTree twice{&alice, &bob, &alice};
  EXPECT_EQ(failure_of([&] { twice.table(); }), "同一成员占了两个叶子");

  const Bytes credential = alice.credential();
  // Alice's credential over Bob's device key, which her certificate doesn't cover.
  const LeafView copied[] = {{0, kBasicCredential, credential, bob.device.dk_pub}};
  EXPECT_EQ(failure_of([&] { members_by_sid(copied); }), "DK 证书：签名校验失败");
}

TEST_F(MemberTableTest, OnlyLeavesWithoutACheckedSidAreCheckedAndReported) {
  const Bytes a = alice.credential(), b = bob.credential(), c = carol.credential();
  std::vector<std::pair<std::uint32_t, std::string>> checked;
  // Keeps the calls in order, so the test sees which leaves were checked as well as their SIDs.
  const LeafChecked report = [&](std::uint32_t leaf, const std::string& sid) {
    checked.emplace_back(leaf, sid);
  };

  // A checked SID is taken as it is: what vouches for it is the saved state
  // it came with, so even a credential that would fail is not checked again.
  const Bytes garbage{0x01, 0x02};
  // The last field is the SID already known for the leaf. Leaf 0 has one and its two-byte
  // credential is never decoded; an empty field asks for a check.
  const LeafView leaves[] = {{0, kBasicCredential, garbage, alice.device.dk_pub, alice.sid},
                             {1, kBasicCredential, b, bob.device.dk_pub, {}},
                             {2, kBasicCredential, c, carol.device.dk_pub, {}}};
  const MemberTable table = members_by_sid(leaves, report);
  EXPECT_EQ(table.at(alice.sid).leaf_index, 0u);
  EXPECT_EQ(checked, (std::vector<std::pair<std::uint32_t, std::string>>{{1, bob.sid}, {2, carol.sid}}));

  // A leaf that fails its check is reported as nothing.
  checked.clear();
  const LeafView moved[] = {{0, kBasicCredential, a, bob.device.dk_pub, {}}};
  EXPECT_EQ(failure_of([&] { members_by_sid(moved, report); }), "DK 证书：签名校验失败");
  // The callback runs after a leaf has passed, so a failed leaf can't be noted as checked.
  EXPECT_TRUE(checked.empty());
}

TEST_F(MemberTableTest, RolesMustNameExactlyTheLeaves) {
  const TestTree tree{&alice, &bob, &carol};
  const MemberTable table = tree.table();
  const auto check = [&](std::vector<pb::Member> members) {
    return failure_of([&] { check_roles_match_members(table, members); });
  };
  // The roles are in another order than the leaves, which is fine: the SIDs are compared as a set.
  EXPECT_EQ(check({{carol.sid, 0, true}, {alice.sid, 1, true}, {bob.sid, 2, true}}), "(no error)");
  EXPECT_EQ(check({{alice.sid, 0, true}, {bob.sid, 1, true}}), "im_roles 与群成员不一致");
  EXPECT_EQ(check({{alice.sid, 0, true}, {bob.sid, 1, true}, {carol.sid, 2, true}, {"x", 3, false}}),
            "im_roles 与群成员不一致");
  // Three entries for three leaves, but bob is there twice and carol is missing, so comparing the
  // sizes would not be enough.
  EXPECT_EQ(check({{alice.sid, 0, true}, {bob.sid, 1, true}, {bob.sid, 2, true}}), "im_roles 与群成员不一致");
}

}  // namespace
}  // namespace velaro::group
