#include "bindings/group.h"

#include <gtest/gtest.h>

#include "core_test_support.h"

namespace velaro::app {
namespace {

using testing::coreError;

TEST(GroupBindings, PayloadsAndVotes) {
  const GroupPayload accept{
      .invite_id = "i1", .group_name = "ignored", .key_package = "kp", .text = "ignored"};
  const QByteArray encoded = encodeGroupPayload({.kind = "group_invite_accept", .payload = accept});
  EXPECT_EQ(decodeGroupPayload({.kind = "group_invite_accept", .data = encoded}),
            (GroupPayload{.invite_id = "i1", .key_package = "kp"}));
  EXPECT_EQ(coreError([] { decodeGroupPayload({.kind = "Group_invite", .data = {}}); }),
            "未知的群系统消息 Group_invite");

  const QByteArray proposal = encodeGroupPayload(
      {.kind = "admin_proposal",
       .payload = {.proposal_id = "p1", .proposal_type = "rename", .sid = "s", .text = "new", .expires = 9}});
  const QByteArray signature = groupVoteSign({.dk_seed = SecretBytes::copyOf(QByteArray(32, 3)),
                                              .gid_raw = QByteArray(32, 1),
                                              .proposal = proposal});
  EXPECT_EQ(signature.size(), 64);
  EXPECT_EQ(
      coreError([] {
        groupVoteSign({.dk_seed = SecretBytes::copyOf("x"), .gid_raw = {}, .proposal = "not a proposal"});
      }),
      "提案格式错误");
}

}  // namespace
}  // namespace velaro::app
