/*
 * Tests the rules for who is in a group and who is an admin, on plain member lists without any MLS
 * state. Creation makes admins of the first three, and a departure goes through expect_leave,
 * which returns the whole expected change and fills the admins up to three again. check_roles and
 * check_meta_limits then guard the limits, and their order of checks decides which message is
 * reported.
 */
#include "group/role_rules.h"

#include <gtest/gtest.h>

#include "support/failure.h"
#include "test_roles.h"

namespace velaro::group {
namespace VELARO_FILE_SCOPE {

using testing::admin_sids;
using testing::group_of;
using testing::sid_of;
using velaro::testing::failure_of;

// Members "m0", "m1", … with those join orders; `admins` lists which are admins.
std::vector<pb::Member> members_of(std::initializer_list<std::uint32_t> orders,
                                   std::initializer_list<std::uint32_t> admins) {
  // Keeps the order of the arguments, so a list can be given out of join order, which some cases
  // rely on.
  std::vector<pb::Member> members;
  for (const auto order : orders)
    members.push_back({sid_of(order), order, std::find(admins.begin(), admins.end(), order) != admins.end()});
  return members;
}

// Repeats whole strings, because a Chinese character takes several bytes and the fill constructor
// of std::string repeats a single one.
std::string repeat(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(RoleRules, CreationMakesTheFirstThreeAdmins) {
  const auto three = creation_roles("c", {"i1", "i2"});
  // The creator gets join order 0 and the invited follow in the order given.
  EXPECT_EQ(three, (std::vector<pb::Member>{{"c", 0, true}, {"i1", 1, true}, {"i2", 2, true}}));

  const auto ten = creation_roles("c", {"i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8", "i9"});
  ASSERT_EQ(ten.size(), 10u);
  EXPECT_EQ(ten[9], (pb::Member{"i9", 9, false}));
  EXPECT_EQ(admin_sids(ten), (std::vector<std::string>{"c", "i1", "i2"}));
}

TEST(RoleRules, LeavingTopsUpAdminsFromTheEarliestJoined) {
  struct Case {
    std::vector<pb::Member> members;
    std::string leaver;
    std::vector<std::string> admins_after;
  };
  // In the first case m1 leaves two admins, so m3, the earliest non-admin, moves up. In the third,
  // three admins remain and nobody does. In the last, m7 leaves m0 and m4, and m2 is chosen over
  // m5 by join order although the list starts with m4.
  const Case cases[] = {
      {members_of({0, 1, 2, 3, 4}, {0, 1, 2}), "m1", {"m0", "m2", "m3"}},        // one of three admins
      {members_of({0, 1, 2, 3, 4}, {0, 1, 2}), "m4", {"m0", "m1", "m2"}},        // a non-admin
      {members_of({0, 1, 2, 3, 4, 5}, {0, 1, 2, 3}), "m1", {"m0", "m2", "m3"}},  // one of four
      {members_of({4, 0, 7, 2, 5}, {0, 4, 7}), "m7", {"m0", "m2", "m4"}},        // arriving out of order
  };
  for (const auto& c : cases) {
    const ExpectedChange change = expect_leave(c.leaver, c.members, pb::Meta{"n", "a", {"p"}});
    EXPECT_EQ(admin_sids(change.members), c.admins_after) << c.leaver;
    EXPECT_EQ(change.removals, std::vector<std::string>{c.leaver});
    EXPECT_TRUE(change.adds.empty());
    // A departure leaves name, announcement and executed ids untouched.
    EXPECT_EQ(change.meta, (pb::Meta{"n", "a", {"p"}}));
    EXPECT_EQ(change.members.size(), c.members.size() - 1);
    // The result is sorted by join order even when the input was not.
    EXPECT_TRUE(std::is_sorted(change.members.begin(), change.members.end(),
                               [](const auto& a, const auto& b) { return a.join_order < b.join_order; }));
  }
}

TEST(RoleRules, TopUpPassesOverOneSidAndStopsWhenNobodyIsLeft) {
  auto revoked = members_of({0, 1, 2, 3}, {0, 1});
  // m2 is next in line but passed over, so m3 becomes the third admin.
  top_up_admins(revoked, "m2");
  EXPECT_EQ(admin_sids(revoked), (std::vector<std::string>{"m0", "m1", "m3"}));

  auto too_few = members_of({0, 1, 2}, {0, 1});
  // The only candidate is the one passed over. Two admins remain and no error is raised here;
  // check_roles is what refuses such a list.
  top_up_admins(too_few, "m2");
  EXPECT_EQ(admin_sids(too_few), (std::vector<std::string>{"m0", "m1"}));

  // Equal join orders keep their list order.
  std::vector<pb::Member> tied{{"x", 1, false}, {"a", 1, false}, {"q", 0, true}, {"b", 1, false}};
  top_up_admins(tied);
  // The list is sorted in place with a stable order: q comes first, then x, a and b as they stood.
  // Two places are free, so x and a become admins and b does not.
  EXPECT_EQ(tied, (std::vector<pb::Member>{{"q", 0, true}, {"x", 1, true}, {"a", 1, true}, {"b", 1, false}}));
}

TEST(RoleRules, CheckRoles) {
  auto duplicate_order = members_of({0, 1, 2}, {0, 1, 2});
  // The third member now shares join order 1 with m1, while its SID is still its own.
  duplicate_order[2].join_order = 1;
  auto duplicate_sid = members_of({0, 1, 2}, {0, 1, 2});
  duplicate_sid[2].sid = "m0";

  struct Case {
    std::vector<pb::Member> members;
    const char* failure;
  };
  // Both ends of the admin range pass, 3 and 5, and 6 and 2 fail. The list of two members also has
  // too few admins, but its size is reported, so the size is checked first.
  const Case cases[] = {
      {members_of({0, 1, 2}, {0, 1, 2}), "(no error)"},
      {members_of({0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}), "(no error)"},
      {members_of({0, 1}, {0, 1}), "im_roles 人数不在 3–1000"},
      {group_of(1001), "im_roles 人数不在 3–1000"},
      {members_of({0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}), "im_roles 管理员不在 3–5 人"},
      {members_of({0, 1, 2}, {0, 1}), "im_roles 管理员不在 3–5 人"},
      {duplicate_order, "im_roles 有重复的成员或进群顺序"},
      {duplicate_sid, "im_roles 有重复的成员或进群顺序"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of([&] { check_roles(c.members); }), c.failure);
}

TEST(RoleRules, MetaLimitsCountCharactersAndCheckTheNameFirst) {
  // In bytes this is three times the limit and still allowed; one more ASCII letter makes 65
  // characters and is refused.
  const std::string name64 = repeat("群", 64);  // 192 bytes
  EXPECT_NO_THROW(check_meta_limits({name64, repeat("公", 1000), {}}));
  EXPECT_EQ(failure_of([&] { check_meta_limits({name64 + "a", "", {}}); }), "群名超过 64 个字");
  EXPECT_EQ(failure_of([&] { check_meta_limits({"", repeat("a", 1001), {}}); }), "群公告超过 1000 个字");
  // Both texts are too long and only the name is reported.
  EXPECT_EQ(failure_of([&] {
              check_meta_limits({name64 + "a", repeat("a", 1001), {}});
            }),
            "群名超过 64 个字");
}

}  // namespace
}  // namespace velaro::group
