/*
 * Covers a group's start from both sides. Creation tests call group_create and look at the
 * founder's state before and after merging, or at the failure text. Joining tests go beneath it
 * and build the group in the MLS layer, so that a Welcome can carry group settings which the
 * joiner must refuse. In both, a key package and its store belong together: making a new one
 * replaces the person's state, and a Welcome opens only with the store behind the key package it
 * was made for.
 */
#include "group/creation.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "group/settings.h"
#include "support/failure.h"

namespace velaro::group {
namespace VELARO_FILE_SCOPE {

using testing::kNow;
using velaro::testing::failure_of;

class Creation : public testing::EngineFixture {
 protected:
  std::string create_with(std::vector<Bytes> key_packages, bool single = false, std::string name = "群") {
    return failure_of([&] {
      group_create(person(0).seed(), person(0).member.identity(), gid, name, key_packages, single, kNow);
    });
  }
};

// The output of create() describes the moment before the founder merged, so its next relay token
// is the current token of those who joined at epoch 1.
TEST_F(Creation, ThreeMembersAreAllAdminsAndTheInviteesJoinThePendingEpoch) {
  const GroupOut created = create(3);
  EXPECT_EQ(created.next_relay_auth.size(), 32u);
  EXPECT_NE(created.relay_auth, created.next_relay_auth);
  expect_agreement();
  const GroupInfo joined_info = info(1);
  EXPECT_EQ(joined_info.relay_auth, created.next_relay_auth);
  EXPECT_EQ(joined_info.epoch, 1);
  for (const GroupMember& member : joined_info.members) EXPECT_TRUE(member.admin);
}

TEST_F(Creation, CreatorSeesEveryInviteeBeforeMerging) {
  std::vector<Bytes> key_packages;
  // Nine invitees and the founder make ten members.
  for (std::size_t i = 1; i < 10; ++i) key_packages.push_back(key_package(i));
  const GroupOut out =
      group_create(person(0).seed(), person(0).member.identity(), gid, "十人", key_packages, false, kNow);
  // Read from the unmerged state: the epoch is still 0, but the name and member list already
  // include the pending commit.
  const GroupInfo pending = group_info(out.state);
  EXPECT_EQ(pending.epoch, 0);
  EXPECT_TRUE(pending.pending_commit);
  EXPECT_EQ(pending.name, "十人");
  ASSERT_EQ(pending.members.size(), 10u);
  for (std::uint32_t order = 0; order < 10; ++order) {
    // Join orders follow the order of the key packages, with the founder at 0, and the first three
    // become admins.
    EXPECT_EQ(pending.members[order], (GroupMember{person(order).sid(), order, order < 3}));
  }
  const GroupInfo merged = group_info(group_merge_pending(out.state));
  EXPECT_EQ(merged.epoch, 1);
  EXPECT_FALSE(merged.pending_commit);
  EXPECT_EQ(merged.relay_auth, out.next_relay_auth);
}

TEST_F(Creation, RefusalsInTheOrderOfTheChecks) {
  const Bytes one = key_package(1);
  const Bytes two = key_package(2);
  // One invitee and the founder make two, one short of the minimum.
  EXPECT_EQ(create_with({one}), "群成员须为 3–1000 人");
  EXPECT_EQ(create_with({one, Bytes{0x01}}), "KeyPackage 格式错误");  // checked before counting
  EXPECT_EQ(create_with({one, one}), "成员重复");
  // The founder counts as a member, so its own key package among the invitees is a duplicate as
  // well.
  EXPECT_EQ(create_with({one, key_package(0)}), "成员重复");
  std::string name;
  // 64 of these characters take 192 bytes in UTF-8 and are accepted, so the limit counts
  // characters and not bytes.
  for (int i = 0; i < 64; ++i) name += "名";
  EXPECT_EQ(create_with({one, two}, false, name), "(no error)");
  EXPECT_EQ(create_with({one, two}, false, name + "名"), "群名超过 64 个字");

  // A key package without single-owner support is refused only for a single-owner group; the
  // ordinary group below accepts it.
  const Bytes old = key_package(3, false);
  EXPECT_EQ(create_with({one, old}, true), "对方版本过旧，不支持单群主群");
  EXPECT_EQ(create_with({one, old}, false), "(no error)");

  EXPECT_EQ(failure_of([&] {
              group_create(person(0).seed(), person(0).member.identity(), {}, "群", {one, two}, false, kNow);
            }),
            "群 ID 为空");
  MlsIdentity negative = person(0).member.identity();
  negative.dk_created = -1;
  // The group ID and the invitee list are empty too, which shows that the identity is checked
  // before them.
  EXPECT_EQ(failure_of([&] { group_create(person(0).seed(), negative, {}, "群", {}, false, kNow); }),
            "dk_created 不能为负数");
  EXPECT_EQ(failure_of([&] {
              group_create(Bytes(31, 1), person(0).member.identity(), gid, "群", {one, two}, false, kNow);
            }),
            "Ed25519 种子 长度应为 32 字节，实际 31");
  // The seed is valid but is not the one that person 0's certificate belongs to.
  EXPECT_EQ(failure_of([&] {
              group_create(person(1).seed(), person(0).member.identity(), gid, "群", {one, two}, false, kNow);
            }),
            "DK 证书：签名校验失败");
}

// A creator that writes its own group context.
class Joining : public testing::EngineFixture {
 protected:
  // Skips group_create and takes the extensions as given, valid or not. Every call makes new key
  // packages for persons 1 and 2 and so replaces their states; with the founder that gives the
  // three members roles() describes.
  Bytes welcome_with(mls::ExtensionList extensions) {
    mls::Group group = mls::Group::create(group_config(), gid, signer_of(person(0)),
                                          mls::Credential::basic(person(0).member.credential()),
                                          leaf_options(true, kNow), std::move(extensions));
    mls::CommitBuilder builder = group.commit();
    for (std::size_t i = 1; i <= 2; ++i) builder.add(mls::tls_decode<mls::KeyPackage>(key_package(i)));
    // The commit adds members, so a Welcome is present to dereference.
    return encode_mls(*builder.stage(signer_of(person(0)), kNow).welcome);
  }
  std::string join_with(const mls::ExtensionList& extensions) {
    // The Welcome has to be built before person 1's state is read, since building it puts the
    // matching key package store there.
    const Bytes welcome = welcome_with(extensions);
    return failure_of([&] { join_from_welcome(person(1).state, gid, welcome); });
  }
  std::vector<pb::Member> roles() const {
    return {{people[0].sid(), 0, true}, {people[1].sid(), 1, true}, {people[2].sid(), 2, true}};
  }
  const pb::Meta meta{"群", "", {}};
};

TEST_F(Joining, TheGroupMustFollowTheRules) {
  // Called for its effect alone: roles() indexes people directly, so persons 0 to 2 have to exist
  // first.
  person(2);
  EXPECT_EQ(join_with(encode_group_extensions(roles(), meta, false)), "(no error)");
  EXPECT_EQ(join_with(encode_group_extensions(roles(), meta, true)), "(no error)");

  mls::ExtensionList extra = encode_group_extensions(roles(), meta, false);
  // The rest of the list is valid, so one additional extension is enough for a refusal.
  extra.items.push_back({mls::extension_type::kExternalSenders, {0x00}});
  EXPECT_EQ(join_with(extra), "群上下文扩展不符合规则");

  std::vector<pb::Member> reversed = roles();
  std::reverse(reversed.begin(), reversed.end());
  mls::ExtensionList unsorted = encode_group_extensions(roles(), meta, false);
  // Item 1 holds the roles. The members are the same, but their join orders now run 2, 1, 0.
  unsorted.items[1].data = encode_roles(reversed);
  EXPECT_EQ(join_with(unsorted), "群上下文扩展不符合规则");

  // The single-owner mark without requiring it.
  mls::ExtensionList unmarked = encode_group_extensions(roles(), meta, false);
  unmarked.items.push_back({kSingleOwnerExtension, {}});
  EXPECT_EQ(join_with(unmarked), "群上下文扩展不符合规则");

  std::vector<pb::Member> strangers = roles();
  // The count still fits, but this sid matches no member of the group.
  strangers[2].sid = "someone else";
  EXPECT_EQ(join_with(encode_group_extensions(strangers, meta, false)), "im_roles 与群成员不一致");
  // Two roles for three members would also be a mismatch; the count is reported first.
  EXPECT_EQ(join_with(encode_group_extensions({roles()[0], roles()[1]}, meta, false)),
            "im_roles 人数不在 3–1000");
  EXPECT_EQ(join_with(encode_group_extensions(roles(), {std::string(65, 'n'), "", {}}, false)),
            "群名超过 64 个字");

  mls::ExtensionList no_meta = encode_group_extensions(roles(), meta, false);
  // Item 2 holds the metadata, and the failure names the type of the extension that is gone.
  no_meta.items.erase(no_meta.items.begin() + 2);
  EXPECT_EQ(join_with(no_meta), "群上下文缺少扩展 0xff02");
}

TEST_F(Joining, RefusedWelcomes) {
  person(2);
  const Bytes welcome = welcome_with(encode_group_extensions(roles(), meta, false));
  EXPECT_EQ(failure_of([&] { group_join(person(1).state, Bytes(16, 0x48), welcome); }),
            "Welcome 的群 ID 不符");
  EXPECT_EQ(failure_of([&] { group_join(person(1).state, gid, Bytes{0x00, 0x01}); }), "Welcome 格式错误");
  // A well-formed key package is still no Welcome. The call also gives person 3 a store, which the
  // check with person(3).state below relies on.
  EXPECT_EQ(failure_of([&] { group_join(person(1).state, gid, key_package(3)); }), "Welcome 格式错误");
  EXPECT_EQ(failure_of([&] { group_join(Bytes{0xff}, gid, welcome); }), "群状态格式错误");
  // Another key package's store.
  EXPECT_TRUE(failure_of([&] { group_join(person(3).state, gid, welcome); }).starts_with("入群失败："));
  // An empty state counts as a store without keys and fails at joining, unlike the 0xff state,
  // which can't be decoded.
  EXPECT_TRUE(failure_of([&] { group_join({}, gid, welcome); }).starts_with("入群失败："));

  // The refused attempts left person 1's state usable. A joiner has nothing to send and nothing
  // pending, so only the current relay token is filled.
  const GroupOut joined = group_join(person(1).state, gid, welcome);
  EXPECT_TRUE(joined.commit.empty());
  EXPECT_TRUE(joined.welcome.empty());
  EXPECT_TRUE(joined.next_relay_auth.empty());
  EXPECT_EQ(joined.relay_auth.size(), 32u);
}

TEST_F(Joining, ACommitIsNotAWelcome) {
  const GroupOut created = create(3);
  // Gives person 3 a readable state, so that the refusal is about the message: a commit is a valid
  // MLS message of another kind, and gets a different text from undecodable bytes.
  key_package(3);
  EXPECT_EQ(failure_of([&] { group_join(person(3).state, gid, created.commit); }), "不是 Welcome");
}

}  // namespace
}  // namespace velaro::group
