/*
 * Checks sending after a leave request and what a group's info reports, on groups that the fixture
 * sets up and moves to a next epoch with commit. The sending calls take a saved state and return a
 * new one, so a test can go on from either the old or the new state.
 */
#include "group/messages.h"

#include <gtest/gtest.h>

#include "encoding/hex.h"
#include "engine_fixture.h"
#include "group/settings.h"
#include "support/failure.h"

namespace velaro::group {
namespace VELARO_FILE_SCOPE {

using testing::kNow;
using velaro::testing::failure_of;

class Messages : public testing::EngineFixture {};

TEST_F(Messages, PendingDepartureStopsSending) {
  create(3);
  const GroupSent leave = group_leave(person(1).state, person(1).seed());
  EXPECT_TRUE(failure_of([&] {
                group_encrypt(leave.state, person(1).seed(), as_bytes("x"));
              }).starts_with("加密群消息失败："));
  // Goes on from the state before the leave request, which group_leave did not change, so sending
  // still works.
  const GroupSent sent = group_encrypt(person(1).state, person(1).seed(), {});
  const GroupProcessed seen = group_process(person(2).state, sent.message);
  EXPECT_EQ(seen.kind, "app");
  EXPECT_TRUE(seen.data.empty());
  EXPECT_EQ(failure_of([&] { group_encrypt(person(1).state, Bytes(33, 0), {}); }),
            "Ed25519 种子 长度应为 32 字节，实际 33");
}

TEST_F(Messages, InfoNamesTheGroupByTheDigestOfItsId) {
  create(3);
  const GroupInfo first = info(2);
  EXPECT_EQ(first.gid_raw, gid);
  // SHA-256 of sixteen bytes 0x47.
  EXPECT_EQ(hex_encode(first.gid_hash), "07e93e79b6d719e12653dad248541b42d77a263954dcab4d14cb3ec02949c3a4");
  EXPECT_TRUE(first.active);
  EXPECT_FALSE(first.single);
  EXPECT_EQ(first.relay_auth.size(), 32u);
  commit(1, group_self_update(person(1).state, person(1).seed(), kNow));
  const GroupInfo second = info(2);
  EXPECT_EQ(second.gid_hash, first.gid_hash);
  EXPECT_EQ(second.epoch, 2);
  // relay_auth differs between epochs 1 and 2, while the digest of the id stays the same.
  EXPECT_NE(second.relay_auth, first.relay_auth);
}

TEST_F(Messages, InfoReadsTheMetadataFirst) {
  // Made on the MLS layer with no group extensions, so the failure names the extension that
  // group_info looks for first.
  const mls::Group bare =
      mls::Group::create(group_config(), gid, signer_of(person(0)),
                         mls::Credential::basic(person(0).member.credential()), leaf_options(true, kNow), {});
  EXPECT_EQ(failure_of([&] { group_info(save_group(bare)); }), "群上下文缺少扩展 0xff02");
}

}  // namespace
}  // namespace velaro::group
