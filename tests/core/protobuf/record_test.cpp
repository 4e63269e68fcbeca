// The generic codec on small records of its own: the wire rules that every
// record shares.
#include "protobuf/record.h"

#include <gtest/gtest.h>

#include "encoding/hex.h"

namespace velaro::protobuf {
namespace VELARO_FILE_SCOPE {

struct Leaf {
  std::int64_t signed_value = 0;
  std::string text;
  static constexpr auto fields() { return std::tuple{field(1, &Leaf::signed_value), field(2, &Leaf::text)}; }
  bool operator==(const Leaf&) const = default;
};

struct Tree {
  std::vector<Leaf> leaves;
  std::optional<Leaf> first;
  static constexpr auto fields() { return std::tuple{field(1, &Tree::leaves), field(2, &Tree::first)}; }
  bool operator==(const Tree&) const = default;
};

std::string hex_of(const Bytes& bytes) { return hex_encode(bytes); }
Bytes h(std::string_view text) { return *hex_decode(text); }

TEST(ProtobufRecord, NegativeInt64IsTenBytesOfTwosComplement) {
  EXPECT_EQ(hex_of(encode(Leaf{-1, ""})), "08ffffffffffffffffff01");
  EXPECT_EQ(decode<Leaf>(h("08ffffffffffffffffff01"))->signed_value, -1);
}

TEST(ProtobufRecord, RepeatedRecordsAppendAndEmbeddedRecordsMerge) {
  const Tree tree{{Leaf{1, "a"}, Leaf{}}, Leaf{0, "x"}};
  const Bytes bytes = encode(tree);
  EXPECT_EQ(hex_of(bytes), "0a0508011201610a001203120178");
  EXPECT_EQ(decode<Tree>(bytes), tree);

  // A second occurrence of `first` merges into the record already read.
  const auto merged = decode<Tree>(h("12020802" "1203120179"));
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->first, (Leaf{2, "y"}));
}

TEST(ProtobufRecord, RefusesMalformedInput) {
  const char* cases[] = {
      "80808080800108",        // key above 32 bits
      "0e00",                  // wire type 6
      "0f00",                  // wire type 7
      "0000",                  // field number 0
      "1c",                    // end-group key outside any group
      "1b24",                  // group of field 3 closed by the end-group key of field 4
      "1b",                    // group never closed
      "0a05080112",            // embedded record longer than the input
      "0a0312026162",          // a field inside the embedded record runs past its length
      "0a02088001",            // ... and the same for a varint
      "1a0300",                // unknown length-delimited field running past the end
      "1d000000",              // unknown 32-bit field cut short
      "0a",                    // length missing
      "08",                    // varint missing
  };
  for (const char* input : cases) EXPECT_FALSE(decode<Tree>(h(input))) << input;
}

TEST(ProtobufRecord, SkipsUnknownFieldsOfEveryWireType) {
  // varint, 64-bit, length-delimited, group (holding a varint) and 32-bit values of field 9
  const auto tree = decode<Tree>(h("4801" "490102030405060708" "4a0161" "4b48014c" "4d01020304" "12020805"));
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->first, (Leaf{5, ""}));
  EXPECT_EQ(hex_of(encode(*tree)), "12020805");
}

}  // namespace
}  // namespace velaro::protobuf
