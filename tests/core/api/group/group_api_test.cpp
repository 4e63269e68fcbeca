/*
 * Pins two byte formats of the group API: the encoding of a payload, which depends on its kind,
 * and the text that a vote signature covers.
 */
#include <gtest/gtest.h>

#include "api/group/payload.h"
#include "api/group/votes.h"
#include "crypto/ed25519.h"
#include "encoding/hex.h"
#include "support/failure.h"

namespace velaro::api {
namespace VELARO_FILE_SCOPE {

using velaro::testing::failure_of;

TEST(GroupPayloadApi, EncodesAndDecodesByKind) {
  const GroupPayload accept{
      .invite_id = "i", .group_name = "ignored", .key_package = {0x01}, .text = "ignored"};
  // Fields that the kind does not use are left out, so both "ignored" values are missing after
  // decoding.
  const Bytes bytes = encode_group_payload("group_invite_accept", accept);
  // Field 1 holds one byte, "i" (0a 01 69), and field 2 holds the one-byte key package (12 01 01).
  EXPECT_EQ(hex_encode(bytes), "0a0169120101");
  EXPECT_EQ(decode_group_payload("group_invite_accept", bytes),
            (GroupPayload{.invite_id = "i", .key_package = {0x01}}));
  // The kind is matched exactly: a trailing space makes it unknown.
  EXPECT_EQ(failure_of([&] { decode_group_payload("group_invite_accept ", bytes); }),
            "未知的群系统消息 group_invite_accept ");
}

TEST(GroupVoteSignApi, SignsTheVoteTextWithTheSeed) {
  const Bytes seed(32, 7);
  const Bytes gid{0xaa};
  const Bytes proposal = *hex_decode("0a0170");  // proposal_id "p"
  const Bytes sig =
      group_vote_sign({.dk_seed = SecretBytes::copy_of(seed), .gid_raw = gid, .proposal = proposal});
  // SHA-256 of aa and of 0a0170, base64url without padding.
  const std::string text =
      "im/group-vote/"
      "v1\nvO72VbWgNJEfHDcYzgVlMbRe8DtMex8VYp6GcpQBGn0\np\nIfr2icsD2n32Y6IVuNF4YrpMU1A0xq69Mu38QepiOjU";
  // The signature binds the vote to one group and to the exact proposal bytes, through their
  // digests.
  EXPECT_TRUE(crypto::ed25519_verify_strict(crypto::ed25519_public_from_seed(seed), as_bytes(text), sig));
  EXPECT_EQ(failure_of([&] {
              group_vote_sign(
                  {.dk_seed = SecretBytes::copy_of(Bytes(33, 7)), .gid_raw = gid, .proposal = proposal});
            }),
            "Ed25519 种子 长度应为 32 字节，实际 33");
}

}  // namespace
}  // namespace velaro::api
