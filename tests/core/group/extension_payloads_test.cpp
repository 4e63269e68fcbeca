/*
 * Pins the byte form of the group's context extensions and the way they are read back. Literal hex
 * goes through h and sids_of, so a test compares exact bytes on the way out and plain SID lists on
 * the way in. Roles are sorted when decoded, not when encoded, while the meta record keeps its
 * list order in both directions. A payload that is absent, one that is malformed and one that is
 * empty give three different results.
 */
#include "group/extension_payloads.h"

#include <gtest/gtest.h>

#include "encoding/hex.h"
#include "support/failure.h"

namespace velaro::group {
namespace VELARO_FILE_SCOPE {

using velaro::testing::failure_of;

// Dereferences the optional without a check, so the text must be valid hex.
Bytes h(std::string_view text) { return *hex_decode(text); }

std::vector<std::string> sids_of(const std::vector<pb::Member>& members) {
  std::vector<std::string> sids;
  for (const auto& m : members) sids.push_back(m.sid);
  return sids;
}

TEST(RolesExtension, EncodesMembersInTheOrderGiven) {
  // {a, 0, admin}: join order 0 left out; {b, 1, not admin}: admin left out.
  EXPECT_EQ(hex_encode(encode_roles({{"a", 0, true}, {"b", 1, false}})),
            "0a050a01611801"
            "0a050a01621001");
  EXPECT_EQ(hex_encode(encode_roles({})), "");
}

TEST(RolesExtension, DecodesSortedByJoinOrderThenSidBytes) {
  // Join orders 2, 0, 1 as they arrive.
  EXPECT_EQ(sids_of(decode_roles(h("0a050a01631002"
                                   "0a030a0161"
                                   "0a050a01621001"))),
            (std::vector<std::string>{"a", "b", "c"}));
  // One join order for all: byte order, a prefix first, UTF-8 bytes as unsigned.
  const Bytes same_order =
      encode_roles({{"\xc3\xa9", 1, false}, {"ab", 1, false}, {"z", 1, false}, {"a", 1, false}});
  EXPECT_EQ(sids_of(decode_roles(same_order)), (std::vector<std::string>{"a", "ab", "z", "\xc3\xa9"}));
}

// Input 1802 is field 3 with value 2. It reads as true and goes back out as 1801, so a decode and
// encode can change the bytes.
TEST(RolesExtension, AnyNonZeroAdminReadsAsTrueAndIsWrittenAsOne) {
  const auto members = decode_roles(h("0a050a01611802"));
  ASSERT_EQ(members.size(), 1u);
  EXPECT_TRUE(members[0].admin);
  EXPECT_EQ(hex_encode(encode_roles(members)), "0a050a01611801");
}

TEST(MetaExtension, RoundTripKeepsExecutedOrder) {
  // The second string is empty, so no field 2 appears between 0a016e and the first 1a.
  const pb::Meta meta{"n", "", {"p2", "p1"}};
  const Bytes bytes = encode_meta(meta);
  EXPECT_EQ(hex_encode(bytes),
            "0a016e"
            "1a027032"
            "1a027031");
  EXPECT_EQ(decode_meta(bytes), meta);
}

TEST(ContextExtensions, MissingAndMalformedPayloads) {
  EXPECT_EQ(failure_of([] { decode_roles(std::nullopt); }), "群上下文缺少扩展 0xff01");
  EXPECT_EQ(failure_of([] { decode_meta(std::nullopt); }), "群上下文缺少扩展 0xff02");
  // The record announces five bytes, but only three follow.
  EXPECT_EQ(failure_of([] { decode_roles(h("0a050a0161")); }), "群上下文扩展 0xff01 格式错误");
  // Tag 08 is field 1 as a varint, where a member has to be length-delimited.
  EXPECT_EQ(failure_of([] { decode_roles(h("0801")); }), "群上下文扩展 0xff01 格式错误");
  // The byte ff can't occur in UTF-8, so the name is refused though the framing is right.
  EXPECT_EQ(failure_of([] { decode_meta(h("0a01ff")); }), "群上下文扩展 0xff02 格式错误");
  // An empty payload is a valid empty record.
  EXPECT_TRUE(decode_roles(Bytes{}).empty());
}

TEST(ContextExtensions, RequiredTypes) {
  EXPECT_EQ(required_extension_types(false), (std::vector<std::uint16_t>{0xff01, 0xff02}));
  EXPECT_EQ(required_extension_types(true), (std::vector<std::uint16_t>{0xff01, 0xff02, 0xff03}));
}

}  // namespace
}  // namespace velaro::group
