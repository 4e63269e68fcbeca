/*
 * Pins the wire bytes of the group system messages, which share the one struct GroupPayload while
 * the kind string selects the record layout. The table test encodes a payload with every field
 * set, compares the bytes, decodes them and encodes the result again. The other tests cover
 * unknown kinds, malformed records, skipped fields, the range of expires and the order of
 * approvals.
 */
#include "group/payload.h"

#include <gtest/gtest.h>

#include "encoding/hex.h"
#include "support/failure.h"

namespace velaro::group {
namespace VELARO_FILE_SCOPE {

using velaro::testing::failure_of;

Bytes h(std::string_view text) { return *hex_decode(text); }

// Every field set, so that each kind shows which ones it carries.
GroupPayload everything() {
  // The values are positional and must follow the declaration order of GroupPayload. They differ
  // where types allow, so a field written in place of another changes the expected bytes.
  return {"i", "g", true, {0x01}, {0x02}, {0x03}, {0x04},          "p",        "t", "s",
          "x", 5,   true, "r",    {0x06}, {0x07}, {{"a", {0x08}}}, {"u", "v"}, true};
}

struct KindCase {
  const char* kind;
  const char* encoded;  // of everything()
  // Holds only the fields the kind carries; the rest keep their defaults, so a leaked field fails
  // the comparison.
  GroupPayload decoded;
};

// Each string is one field of the record: 0a0169 is tag 0a (field 1, length-delimited), length 1
// and "i", and 1801 is field 3 as a varint with value 1. In group_dissolve, 1a06 opens a nested
// approval of six bytes, sid "a" and sig 08.
const KindCase kKindCases[] = {
    {"group_invite",
     "0a0169"
     "120167"
     "1801"
     "220103"
     "2801",
     {.invite_id = "i", .group_name = "g", .rejoin = true, .gid_hash = {0x03}, .single = true}},
    {"group_invite_accept",
     "0a0169"
     "120101",
     {.invite_id = "i", .key_package = {0x01}}},
    {"group_invite_decline", "0a0169", {.invite_id = "i"}},
    {"group_welcome",
     "0a0102"
     "120104"
     "1a0175"
     "1a0176"
     "220169"
     "2805",
     {.invite_id = "i", .gid_raw = {0x02}, .welcome = {0x04}, .expires = 5, .sids = {"u", "v"}}},
    {"group_welcome_fwd",
     "0a0173"
     "120104"
     "1a0170",
     {.welcome = {0x04}, .proposal_id = "p", .sid = "s"}},
    {"admin_proposal",
     "0a0170"
     "120174"
     "1a0173"
     "220101"
     "2801"
     "320178"
     "3805",
     {.rejoin = true,
      .key_package = {0x01},
      .proposal_id = "p",
      .proposal_type = "t",
      .sid = "s",
      .text = "x",
      .expires = 5}},
    {"admin_vote",
     "0a0170"
     "1001"
     "1a0172"
     "220106",
     {.proposal_id = "p", .approve = true, .reason = "r", .sig = {0x06}}},
    {"group_dissolve",
     "0a0170"
     "120107"
     "1a060a0161120108",
     {.proposal_id = "p", .proposal = {0x07}, .approvals = {{"a", {0x08}}}}},
};

TEST(GroupPayloadCodec, EveryKindCarriesItsFieldsOnly) {
  for (const auto& c : kKindCases) {
    const Bytes encoded = encode_group_payload(c.kind, everything());
    EXPECT_EQ(hex_encode(encoded), c.encoded) << c.kind;
    EXPECT_EQ(decode_group_payload(c.kind, encoded), c.decoded) << c.kind;
    // Encoding the reduced payload gives the same bytes, so the fields left out had no effect on
    // them.
    EXPECT_EQ(encode_group_payload(c.kind, c.decoded), encoded) << c.kind;
  }
}

TEST(GroupPayloadCodec, UnknownKindsAreRefusedBeforeTheData) {
  for (const char* kind : {"group_ref", "Group_invite", "group_invite ", "", "GROUP_DISSOLVE"}) {
    const std::string expected = std::string("未知的群系统消息 ") + kind;
    // The byte ff is no valid record either, so getting the kind's message shows that the kind is
    // checked first.
    EXPECT_EQ(failure_of([&] { decode_group_payload(kind, h("ff")); }), expected);
    EXPECT_EQ(failure_of([&] { encode_group_payload(kind, everything()); }), expected);
  }
}

TEST(GroupPayloadCodec, MalformedRecordsOfTheKind) {
  // In order: field 1 as a varint, a length of 5 with no bytes behind it, a string that is not
  // UTF-8, and a tag without its length. The last is a field this kind does not know, which must
  // still be well formed to be skipped.
  for (const char* input : {"0801", "0a05", "0a01ff", "1a"})
    EXPECT_EQ(failure_of([&] { decode_group_payload("group_invite_decline", h(input)); }),
              "群系统消息格式错误")
        << input;
  // A field of another record's shape: field 3 of GroupWelcome must be length-delimited.
  EXPECT_EQ(failure_of([] { decode_group_payload("group_welcome", h("1801")); }), "群系统消息格式错误");
}

TEST(GroupPayloadCodec, EmptyRecordsAndUnknownFields) {
  EXPECT_EQ(decode_group_payload("group_invite_decline", {}), GroupPayload{});
  // Field 9 is skipped and not written again.
  const GroupPayload decoded = decode_group_payload("group_invite_decline", h("0a0169"
                                                                              "4a0178"));
  EXPECT_EQ(decoded, (GroupPayload{.invite_id = "i"}));
  EXPECT_EQ(hex_encode(encode_group_payload("group_invite_decline", decoded)), "0a0169");
  // A refusing vote: approve false is left out and reads back false.
  const GroupPayload refusal{.proposal_id = "p", .approve = false, .reason = "no"};
  // The reader cannot tell a refusal from a missing approve field; both read as false.
  EXPECT_EQ(decode_group_payload("admin_vote", encode_group_payload("admin_vote", refusal)), refusal);
}

TEST(GroupPayloadCodec, ProposalExpiryIsUnsignedAndWelcomeExpirySigned) {
  EXPECT_EQ(failure_of([] { encode_group_payload("admin_proposal", {.expires = -1}); }),
            "expires 不能为负数");
  // The varint is nine bytes 80 and then 01, which sets bit 63 alone: 2^63, one more than a signed
  // 64-bit value holds.
  EXPECT_EQ(failure_of([] { decode_group_payload("admin_proposal", h("3880808080808080808001")); }),
            "expires 超出范围");
  // Eight bytes ff and 7f set the low 63 bits, the largest value accepted.
  EXPECT_EQ(decode_group_payload("admin_proposal", h("38ffffffffffffffff7f")).expires, INT64_MAX);

  // Here -1 is written as all 64 bits in a ten-byte varint and reads back as -1.
  const Bytes welcome = encode_group_payload("group_welcome", {.expires = -1});
  EXPECT_EQ(hex_encode(welcome), "28ffffffffffffffffff01");
  EXPECT_EQ(decode_group_payload("group_welcome", welcome).expires, -1);
}

TEST(GroupPayloadCodec, ApprovalsKeepTheirOrderAndEmptyOnesAreWritten) {
  // An empty sid or sig is left out inside its approval, but the approval itself stays: the second
  // has only its sig (1a03120102) and the last has length zero (1a00).
  const GroupPayload dissolve{.proposal_id = "p",
                              .proposal = {0x07},
                              .approvals = {{"a", {0x01}}, {"", {0x02}}, {"c", {0x03}}, {"", {}}}};
  const Bytes encoded = encode_group_payload("group_dissolve", dissolve);
  EXPECT_EQ(hex_encode(encoded),
            "0a0170"
            "120107"
            "1a060a0161120101"
            "1a03120102"
            "1a060a0163120103"
            "1a00");
  EXPECT_EQ(decode_group_payload("group_dissolve", encoded), dissolve);
}

}  // namespace
}  // namespace velaro::group
