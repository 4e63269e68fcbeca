/*
 * Checks who may make a group proposal and whether its target is acceptable. One rule judges the
 * proposer and the group's size, a second judges the target, and a third applies both sorts of
 * check to a proposal with the admin list the caller passes in. That list is looked up by epoch,
 * so a proposal from the previous epoch is measured against the admins of that time. Refusals are
 * the texts shown to the user, and no value means allowed. The last test reads real key packages
 * made by the core.
 */
#include "services/messaging/group/proposal_rules.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <functional>

#include "bindings/account.h"
#include "bindings/group.h"
#include "bindings/messaging.h"
#include "group_fixture.h"
#include "support/qt_await.h"

namespace velaro::app::messaging {
namespace VELARO_FILE_SCOPE {

using models::Group;
using models::ProposalType;
using testing::groupOf;
using testing::member;

// One text covers a deleted group, a group that was left and a proposer who is not a member.
const QString closed = QStringLiteral("这个群已不能发消息");
const QString adminsOnly = QStringLiteral("只有管理员能发起");

// In these groups the first members are the admins: member 0 alone by default, members 0 and 1
// with a second argument of 2. Member 1 is therefore a plain member in groupOf(4).
TEST(CannotPropose, DecisionTable) {
  struct Case {
    const char* name;
    // A function rather than a value, so each row builds its group when it is checked and can
    // change it first.
    std::function<Group()> group;
    QString sid;
    ProposalType type;
    // Marks an addition that brings back someone already in the group. The member count does not
    // grow, so the limit of 1000 does not stop it.
    bool rejoin;
    std::optional<QString> refusal;
  };
  // The limits are tested from both sides. Removing from 4 leaves the required 3, while removing
  // from 3 would leave 2. A fifth admin may be appointed but not a sixth, and an admin can be
  // revoked among 4 members but not among 3.
  const Case cases[] = {
      {"deleted group",
       [] {
         auto g = groupOf(4);
         g.dropped = true;
         return g;
       },
       member(0), ProposalType::rename, false, closed},
      {"group left",
       [] {
         auto g = groupOf(4);
         g.status = models::GroupStatus::left;
         return g;
       },
       member(0), ProposalType::rename, false, closed},
      {"not a member", [] { return groupOf(4); }, "stranger", ProposalType::addMember, false, closed},
      {"member renames", [] { return groupOf(4); }, member(1), ProposalType::rename, false, adminsOnly},
      {"member dissolves", [] { return groupOf(4); }, member(1), ProposalType::dissolve, false, adminsOnly},
      {"member invites", [] { return groupOf(4); }, member(1), ProposalType::addMember, false, std::nullopt},
      {"add at 999", [] { return groupOf(999); }, member(0), ProposalType::addMember, false, std::nullopt},
      {"add at 1000", [] { return groupOf(1000); }, member(0), ProposalType::addMember, false,
       "群已满 1000 人"},
      {"rejoin at 1000", [] { return groupOf(1000); }, member(0), ProposalType::addMember, true,
       std::nullopt},
      {"remove of 4", [] { return groupOf(4); }, member(0), ProposalType::removeMember, false, std::nullopt},
      {"remove of 3", [] { return groupOf(3); }, member(0), ProposalType::removeMember, false,
       "移除后成员不足 3 人"},
      {"appoint with 4 admins", [] { return groupOf(6, 4); }, member(0), ProposalType::appointAdmin, false,
       std::nullopt},
      {"appoint with 5 admins", [] { return groupOf(6, 5); }, member(0), ProposalType::appointAdmin, false,
       "管理员已满 5 人"},
      {"revoke of 4", [] { return groupOf(4, 2); }, member(0), ProposalType::revokeAdmin, false,
       std::nullopt},
      {"revoke of 3", [] { return groupOf(3, 2); }, member(0), ProposalType::revokeAdmin, false,
       "只剩 3 人，撤销后没人能补上管理员"},
      {"admin announces", [] { return groupOf(3); }, member(0), ProposalType::announce, false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cannotPropose(c.group(), c.sid, c.type, c.rejoin), c.refusal) << c.name;
  }
}

// Looks at the target alone; no proposer is passed in. The size limits from the previous table
// appear again here, because a target is refused on them too.
TEST(TargetError, DecisionTable) {
  // The key package names the same SID as the target, so a row using it fails for some other
  // reason, if at all.
  const KeyPackageFacts ofStranger{.sid = "stranger", .supportsSingle = true};
  // Differs from the one above just in lacking single-admin support, which matters only when the
  // group itself is a single-admin group.
  const KeyPackageFacts oldClient{.sid = "stranger", .supportsSingle = false};
  // Takes the group by value and returns the marked copy, so it can be used inside the table.
  const auto single = [](Group g) {
    g.single = true;
    return g;
  };
  struct Case {
    const char* name;
    Group group;
    ProposalType type;
    ProposalTarget target;
    std::optional<QString> error;
  };
  // Text limits count characters, not UTF-16 units: 64 of these emoji take 128 units in a QString
  // and still pass as a name. A name of blanks counts as empty, whereas an empty announcement is
  // allowed. A key package without a SID gets the same refusal as one that names somebody else.
  const Case cases[] = {
      {"add a stranger",
       groupOf(4),
       ProposalType::addMember,
       {.sid = "stranger", .keyPackage = ofStranger},
       std::nullopt},
      {"add a member",
       groupOf(4),
       ProposalType::addMember,
       {.sid = member(2), .keyPackage = {.sid = member(2)}},
       "对方已经在群里"},
      {"rejoin of a stranger",
       groupOf(4),
       ProposalType::addMember,
       {.sid = "stranger", .rejoin = true, .keyPackage = ofStranger},
       "对方不在群里"},
      {"rejoin of a member",
       groupOf(4),
       ProposalType::addMember,
       {.sid = member(2), .rejoin = true, .keyPackage = {.sid = member(2)}},
       std::nullopt},
      {"add to a full group",
       groupOf(1000),
       ProposalType::addMember,
       {.sid = "stranger", .keyPackage = ofStranger},
       "群已满 1000 人"},
      {"rejoin in a full group",
       groupOf(1000),
       ProposalType::addMember,
       {.sid = member(9), .rejoin = true, .keyPackage = {.sid = member(9)}},
       std::nullopt},
      {"key package of another SID",
       groupOf(4),
       ProposalType::addMember,
       {.sid = "stranger", .keyPackage = {.sid = "someone"}},
       "对方的入群密钥不对"},
      {"unreadable key package",
       groupOf(4),
       ProposalType::addMember,
       {.sid = "stranger"},
       "对方的入群密钥不对"},
      {"old client, single-admin group",
       single(groupOf(4)),
       ProposalType::addMember,
       {.sid = "stranger", .keyPackage = oldClient},
       "对方版本过旧，需升级到新版"},
      {"old client, normal group",
       groupOf(4),
       ProposalType::addMember,
       {.sid = "stranger", .keyPackage = oldClient},
       std::nullopt},
      {"remove a stranger", groupOf(4), ProposalType::removeMember, {.sid = "stranger"}, "对方不在群里"},
      {"remove of 4", groupOf(4), ProposalType::removeMember, {.sid = member(3)}, std::nullopt},
      {"remove of 3", groupOf(3), ProposalType::removeMember, {.sid = member(2)}, "移除后成员不足 3 人"},
      {"appoint a stranger", groupOf(4), ProposalType::appointAdmin, {.sid = "stranger"}, "只能任命普通成员"},
      {"appoint an admin", groupOf(4, 2), ProposalType::appointAdmin, {.sid = member(1)}, "只能任命普通成员"},
      {"appoint a sixth", groupOf(7, 5), ProposalType::appointAdmin, {.sid = member(6)}, "管理员已满 5 人"},
      {"appoint a fifth", groupOf(7, 4), ProposalType::appointAdmin, {.sid = member(6)}, std::nullopt},
      {"revoke a member", groupOf(4, 2), ProposalType::revokeAdmin, {.sid = member(3)}, "只能撤销管理员"},
      {"revoke of 3",
       groupOf(3, 2),
       ProposalType::revokeAdmin,
       {.sid = member(1)},
       "只剩 3 人，撤销后没人能补上管理员"},
      {"revoke of 4", groupOf(4, 2), ProposalType::revokeAdmin, {.sid = member(1)}, std::nullopt},
      {"rename to spaces", groupOf(4), ProposalType::rename, {.text = " \t "}, "群名不能为空"},
      {"rename to 64 emoji",
       groupOf(4),
       ProposalType::rename,
       {.text = testing::repeated("😊", 64)},
       std::nullopt},
      {"rename to 65",
       groupOf(4),
       ProposalType::rename,
       {.text = testing::repeated("a", 65)},
       "群名最多 64 个字"},
      {"announce 1000 emoji",
       groupOf(4),
       ProposalType::announce,
       {.text = testing::repeated("😊", 1000)},
       std::nullopt},
      {"announce 1001",
       groupOf(4),
       ProposalType::announce,
       {.text = testing::repeated("a", 1001)},
       "群公告最多 1000 个字"},
      {"empty announcement", groupOf(4), ProposalType::announce, {}, std::nullopt},
      {"dissolve", groupOf(3), ProposalType::dissolve, {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(targetError(c.group, c.type, c.target), c.error) << c.name;
}

// Receivers judge the proposer by the admins of the message's epoch.
TEST(ProposalError, JudgesTheProposerByTheGivenAdmins) {
  // The group is at epoch 5 with members 0 and 1 as admins. Member 3 was the admin one epoch
  // earlier and is a plain member now.
  Group group = groupOf(4, 2);
  group.prevAdmins = {member(3)};
  const ProposalTarget rename{.text = "New"};
  // Membership comes before rank: a stranger gets the closed-group text rather than the one about
  // admins.
  EXPECT_EQ(proposalError(group, "stranger", group.admins(), ProposalType::rename, rename), closed);
  EXPECT_EQ(proposalError(group, member(3), adminsAt(group, 5), ProposalType::rename, rename), adminsOnly);
  // The same proposer and the same rename as the line above; the epoch alone turns the refusal
  // into acceptance.
  EXPECT_EQ(proposalError(group, member(3), adminsAt(group, 4), ProposalType::rename, rename), std::nullopt);
  // An admin passes the check of the proposer, so the empty name is what gets refused.
  EXPECT_EQ(proposalError(group, member(0), adminsAt(group, 5), ProposalType::rename, ProposalTarget{}),
            "群名不能为空");
  // Removing one of 4 members would be fine as a target, so this refusal comes from the empty
  // admin list, which is what adminsAt gives for an epoch it does not know.
  EXPECT_EQ(proposalError(group, member(3), {}, ProposalType::removeMember, {.sid = member(2)}), adminsOnly);
}

// Epochs two back or one ahead give an empty list, not the nearest known one. Admin-only proposals
// from such epochs are thus refused.
TEST(AdminsAt, CurrentForThisEpochPreviousForTheOneBeforeNoneOtherwise) {
  Group group = groupOf(4, 2);
  group.prevAdmins = {member(3)};
  EXPECT_EQ(adminsAt(group, 5), group.admins());
  EXPECT_EQ(adminsAt(group, 4), group.prevAdmins);
  EXPECT_TRUE(adminsAt(group, 3).isEmpty());
  EXPECT_TRUE(adminsAt(group, 6).isEmpty());
}

// Builds a whole identity first, sub-account, device key and certificate signature, because a key
// package is made from these and its SID must come back out unchanged.
TEST(KeyPackageFacts, ReadsTheSidAndTheSingleAdminSupportThroughTheCore) {
  const SubAccountKeys account = velaro::testing::await(deriveSubAccount(
      {.master_seed = SecretBytes::copyOf(QByteArray(64, 'k')), .username = "user", .password = ""}));
  const DeviceKeys device = newDeviceKeys({.ik_seed = SecretBytes::copyOf(account.ik_seed.view()),
                                           .sid = account.sid,
                                           .created = QDateTime::currentSecsSinceEpoch()});
  const MlsIdentity identity{.sid = account.sid,
                             .ik_pub = account.ik_pub,
                             .dk_created = device.dk_created,
                             .dk_cert_sig = device.dk_sig};
  // Makes a new copy for each request, so both key packages can be built from the same device seed
  // while the device keeps its own.
  const auto seed = [&] { return SecretBytes::copyOf(device.dk_seed.view()); };

  const KeyPackageOut current =
      velaro::testing::await(groupKeyPackage({.dk_seed = seed(), .identity = identity}));
  // Same seed and identity as the current one, so the difference in the facts below comes from the
  // missing single-admin support.
  const KeyPackageOut legacy =
      velaro::testing::await(groupKeyPackageWithoutSingle({.dk_seed = seed(), .identity = identity}));

  const KeyPackageFacts facts = keyPackageFacts(current.key_package);
  EXPECT_EQ(facts.sid, account.sid);
  EXPECT_TRUE(facts.supportsSingle);
  EXPECT_FALSE(keyPackageFacts(legacy.key_package).supportsSingle);
  // Unreadable bytes give facts without a SID instead of an exception. The target check then
  // refuses them, as in the table's row for an unreadable key package.
  EXPECT_EQ(keyPackageFacts("not a key package").sid, std::nullopt);
}

}  // namespace
}  // namespace velaro::app::messaging
