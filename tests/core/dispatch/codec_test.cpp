/*
 * Pins the byte forms that cross between the app and the core, and the errors for malformed input.
 * Encoding tests compare whole byte sequences, while records and secrets are also decoded again
 * and compared with the original. A table of broken buffers then checks the kind and exact text of
 * each failure. The field lists of records are checked at compile time, so a mistake there stops
 * the build.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "call_support.h"
#include "dispatch/core_codec.h"
#include "wire/group_records.h"

namespace velaro::dispatch::testing {
namespace VELARO_FILE_SCOPE {

using wire::DecodeError;

TEST(WireCodec, ByteFormsOfTheWireTypes) {
  EXPECT_EQ(encoded(std::string()), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(encoded(Bytes()), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(encoded(std::string("abc")), (Bytes{3, 0, 0, 0, 0x61, 0x62, 0x63}));
  EXPECT_EQ(encoded(true), (Bytes{1}));
  EXPECT_EQ(encoded(false), (Bytes{0}));
  EXPECT_EQ(encoded(std::int64_t{-1}), Bytes(8, 0xFF));
  EXPECT_EQ(encoded(std::uint32_t{1}), (Bytes{1, 0, 0, 0}));
  EXPECT_EQ(encoded(std::optional<std::string>()), (Bytes{0}));
  // A present but empty text is a 1 and then a zero length, which keeps it apart from an absent
  // one, a single 0.
  EXPECT_EQ(encoded(std::optional<std::string>("")), (Bytes{1, 0, 0, 0, 0}));
  // A list is its count followed by its items: 2, then two zero lengths of 4 bytes each, 12 bytes
  // in all.
  EXPECT_EQ(encoded(std::vector<Bytes>(2)), (Bytes{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The IEEE 754 double 1.0 is 0x3FF0000000000000, written with its lowest byte first.
  EXPECT_EQ(encoded(1.0), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  EXPECT_EQ(encoded(std::pair<std::string, std::string>("a", "")), (Bytes{1, 0, 0, 0, 0x61, 0, 0, 0, 0}));
}

TEST(WireCodec, AnyNonZeroByteReadsAsTrue) {
  const Bytes two{2};
  wire::Reader reader(two);
  EXPECT_TRUE(wire::decode<bool>(reader));
}

TEST(WireCodec, RecordsAreTheirFieldsInOrder) {
  // 19 fields: 10 empty texts and byte strings, 2 empty lists, 4 bools, 1 i64.
  EXPECT_EQ(encoded(GroupPayload{}).size(), 71u);
  const GroupMember member{.sid = "s", .join_order = 2, .admin = true};
  EXPECT_EQ(encoded(member), (Bytes{1, 0, 0, 0, 's', 2, 0, 0, 0, 1}));

  GroupInfo info{.epoch = 7, .members = {member, {.sid = "t"}}, .executed = {"p"}, .single = true};
  Bytes bytes = encoded(info);
  wire::Reader reader(bytes);
  EXPECT_EQ(wire::decode<GroupInfo>(reader), info);
  // finish throws if the read position differs from the data length, so this shows that decoding
  // used up the whole record.
  reader.finish();
}

TEST(WireCodec, SecretsCrossAsByteStrings) {
  const SecretBytes seed = SecretBytes::copy_of(Bytes{9, 8});
  const Bytes bytes = encoded(seed);
  EXPECT_EQ(bytes, (Bytes{2, 0, 0, 0, 9, 8}));
  wire::Reader reader(bytes);
  EXPECT_EQ(wire::decode<SecretBytes>(reader), seed);
}

// The member count that a record's field list is checked against: secrets,
// optionals and nested records count once each.
struct ForgetsAMember {
  std::string listed;
  std::optional<GroupMember> nested;
  SecretBytes forgotten;
  static constexpr auto fields() { return std::tuple{&ForgetsAMember::listed, &ForgetsAMember::nested}; }
};
// fields() names two of the three members, so the count must be 3 and the completeness check must
// come out false.
static_assert(wire::member_count<ForgetsAMember>() == 3);
static_assert(!wire::lists_every_member<ForgetsAMember>);
static_assert(wire::lists_every_member<GroupPayload>);

struct DecodeFailure {
  const char* name;
  Bytes buffer;
  // Kept apart from the buffer's size, because a core buffer can be larger than the data in it.
  std::size_t data_length;
  DecodeError::Kind kind;
  const char* text;
};

// Decodes one text and returns the error's message, setting kind only when decoding fails. If
// nothing throws, the returned "(decoded)" matches no expected text and the row fails.
std::string failure_text(const DecodeFailure& failure, DecodeError::Kind& kind) {
  try {
    wire::Reader reader(failure.buffer, failure.data_length);
    wire::decode<std::string>(reader);
    // The length mismatches show up only here. In the last row the prefix asks for 1 byte, so
    // reading ends at 5, inside the 8-byte buffer but past the data length of 4.
    reader.finish();
  } catch (const DecodeError& error) {
    kind = error.kind();
    return error.what();
  }
  return "(decoded)";
}

TEST(WireCodec, EveryDecodeFailureHasItsKindAndText) {
  const DecodeFailure failures[] = {
      {"short length",
       {3, 0},
       2,
       DecodeError::Kind::end_of_data,
       "failed to fill whole buffer: 4 bytes needed at position 0 of a buffer of 2"},
      {"short text",
       {3, 0, 0, 0, 'a'},
       5,
       DecodeError::Kind::end_of_data,
       "failed to fill whole buffer: 3 bytes needed at position 4 of a buffer of 5"},
      {"negative length",
       {0xFF, 0xFF, 0xFF, 0xFF},
       4,
       DecodeError::Kind::negative_length,
       "capacity overflow: negative length or count -1"},
      {"invalid UTF-8",
       {3, 0, 0, 0, 'a', 0xC0, 0x80},
       7,
       DecodeError::Kind::invalid_utf8,
       "invalid utf-8 sequence at byte 1 of a text at position 4: C0 80"},
      {"one byte too many",
       {1, 0, 0, 0, 'a', 0},
       6,
       DecodeError::Kind::length_mismatch,
       "assertion `left == right` failed: data length 6, read position 5"},
      // One too few: the text's bytes are in the buffer, past the data length.
      {"one byte too few",
       {1, 0, 0, 0, 'a', 0, 0, 0},
       4,
       DecodeError::Kind::length_mismatch,
       "assertion `left == right` failed: data length 4, read position 5"},
  };
  for (const DecodeFailure& failure : failures) {
    DecodeError::Kind kind{};
    EXPECT_EQ(failure_text(failure, kind), failure.text) << failure.name;
    EXPECT_EQ(kind, failure.kind) << failure.name;
  }
}

TEST(WireCodec, AListCountPastTheDataFailsWithoutReservingIt) {
  // Read with the lowest byte first, this count is 0x7FFFFFFF, or 2147483647. It is positive, so
  // it is not refused as a negative count, and reserving for it at 32 bytes a string would ask for
  // about 64 GiB. The missing data has to be reported as a DecodeError instead.
  const Bytes bytes{0xFF, 0xFF, 0xFF, 0x7F};
  wire::Reader reader(bytes);
  EXPECT_THROW(wire::decode<std::vector<std::string>>(reader), DecodeError);
}

}  // namespace
}  // namespace velaro::dispatch::testing
