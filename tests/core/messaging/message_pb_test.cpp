/*
 * Pins the protobuf bytes of chat messages to literal hex, then checks how the decoder treats odd,
 * damaged and deeply nested input. Byte-exact tables encode, decode and encode again, so a change
 * on either side of the codec shows up as different hex. Decoding yields an optional, empty on
 * refusal, which is why tests assert on it before they dereference it. The last test fills the
 * message's records and the standalone key records and compares them as values after a round trip.
 */
#include "messaging/message_pb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "encoding/hex.h"

namespace velaro::messaging {
namespace VELARO_FILE_SCOPE {

// Dereferences the decode result unchecked, so the argument must be valid hex with an even number
// of digits.
Bytes h(std::string_view text) { return *hex_decode(text); }
std::string hex_of(const Bytes& bytes) { return hex_encode(bytes); }

TEST(MessagePb, GoldenExample) {
  pb::Message message;
  message.v = 1;
  message.id = "m1";
  message.ts = 1000;
  message.text = pb::Text{.content = "hi"};
  // Each tag byte is field number times 8 plus wire type: 08 is field 1 as a varint, 12 is field 2
  // with a length. The timestamp 1000 becomes e807, since 0x68 + 7 * 128 = 1000.
  EXPECT_EQ(hex_of(encode_message_pb(message)), "080112026d3130e80752040a026869");
  EXPECT_EQ(decode_message_pb(h("080112026d3130e80752040a026869")), message);
}

TEST(MessagePb, EncodesPresenceAndDefaults) {
  struct Case {
    const char* what;
    pb::Message message;
    const char* hex;
  };
  pb::Message nan_lat;
  nan_lat.location = pb::Location{.lat = std::numeric_limits<double>::quiet_NaN()};
  // A nested record that is present is written even when it has no content, while scalars equal to
  // their default are omitted. So a burn with ttl 0 gives 3a02 for the options and 1200 for the
  // empty burn inside. An empty string in a repeated field still gets its own 1200, or the list
  // would come back shorter.
  const Case cases[] = {
      {"empty options", {.opt = pb::Options{}}, "3a00"},
      {"burn with ttl 0", {.opt = pb::Options{.burn = pb::Burn{}}}, "3a021200"},
      {"recall of an empty id", {.recall = pb::Recall{}}, "aa0100"},
      {"negative zero is left out", {.location = pb::Location{.lat = -0.0}}, "6200"},
      {"NaN is written", nan_lat, "6209" "09000000000000f87f"},
      {"empty and non-empty mentions", {.text = pb::Text{.mentions = {"", "a"}}}, "52051200120161"},
      {"a float for the accuracy", {.location = pb::Location{.accuracy = 1.5f}}, "62051d0000c03f"},
      {"system message", {.system = pb::System{.kind = "keybook", .payload = {1}}}, "c2020c0a076b6579626f6f6b120101"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex_of(encode_message_pb(c.message)), c.hex) << c.what;
    const auto back = decode_message_pb(encode_message_pb(c.message));
    ASSERT_TRUE(back) << c.what;
    // Compares bytes rather than structs because a NaN never equals itself.
    EXPECT_EQ(hex_of(encode_message_pb(*back)), c.hex) << c.what;
  }
}

TEST(MessagePb, DecodesLeniently) {
  struct Case {
    const char* what;
    const char* input;
    const char* reencoded;
  };
  // In the low-bits case the varint decodes to 2^32 + 1, which leaves 1 in 32 bits. Two options
  // records add up field by field, whereas a repeated scalar replaces the earlier value.
  const Case cases[] = {
      {"empty input", "", ""},
      {"unknown field 9 is dropped", "4805" "1202" "6d31", "12026d31"},
      {"v keeps the low 32 bits", "08" "8180808010", "0801"},
      {"bool 02 reads as true", "3a021802", "3a021801"},
      {"two options records merge", "3a030a0178" "3a021801", "3a050a01781801"},
      {"invalid UTF-8 is fine in bytes", "2a01ff", "2a01ff"},
      {"later scalar wins", "120161120162", "120162"},
  };
  for (const auto& c : cases) {
    const auto message = decode_message_pb(h(c.input));
    ASSERT_TRUE(message) << c.what;
    EXPECT_EQ(hex_of(encode_message_pb(*message)), c.reencoded) << c.what;
  }
  const auto empty = decode_message_pb({});
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, pb::Message{});
  EXPECT_TRUE(decode_message_pb(h("aa0100"))->recall.has_value());
  const auto merged = decode_message_pb(h("3a030a0178" "3a021801"));
  EXPECT_EQ(merged->opt->reply_to, "x");
  EXPECT_TRUE(merged->opt->no_forward);
}

TEST(MessagePb, RefusesMalformedInput) {
  struct Case {
    const char* what;
    std::string input;
  };
  // Nine varint bytes carry 63 bits, so the tenth may add only bit 63; 02 there would be bit 64.
  // FF never occurs in UTF-8, so string fields refuse it at either depth, though a bytes field
  // accepts it.
  const Case cases[] = {
      {"text sent as a varint", "5001"},
      {"FF inside a string", "1201ff"},
      {"FF inside a nested string", "52030a01ff"},
      {"ten-byte varint whose tenth byte is 02", "30" "ffffffffffffffffff02"},
      {"eleven-byte varint", "30" "ffffffffffffffffff8001"},
      {"double sent as a varint", "620208" "01"},
  };
  for (const auto& c : cases) EXPECT_FALSE(decode_message_pb(h(c.input))) << c.what;
  EXPECT_EQ(err_message_format().message(), "消息格式错误");
}

// An unknown field 9 made of `depth` nested groups, the innermost empty.
Bytes nested_groups(int depth) {
  Bytes bytes;
  // 4b opens a group for field 9 and 4c closes it, so depth 2 gives 4b 4b 4c 4c.
  for (int i = 0; i < depth; ++i) bytes.push_back(0x4b);
  for (int i = 0; i < depth; ++i) bytes.push_back(0x4c);
  return bytes;
}

// The limit holds even for fields the decoder would otherwise skip: 100 levels pass and 101 fail.
TEST(MessagePb, GroupNestingAllowance) {
  EXPECT_TRUE(decode_message_pb(nested_groups(100)));
  EXPECT_FALSE(decode_message_pb(nested_groups(101)));
}

TEST(MessagePb, EveryRecordRoundTrips) {
  // Values differ from their defaults almost throughout, since a lost default would go unnoticed.
  // The second link_auth member has empty bytes on purpose, to show that such an entry survives.
  pb::Message message{
      .v = 1,
      .id = "0190f5e4-0000-7000-8000-000000000000",
      .from = "SID",
      .fk_hash = Bytes(16, 1),
      .gid = Bytes(32, 2),
      .ts = 1700000000000,
      .opt = pb::Options{.reply_to = "r", .burn = pb::Burn{30}, .no_forward = true, .pin = true, .notice_id = "n"},
      .sender_name = "小明",
      .text = pb::Text{.content = "https://x", .mentions = {"a", "b"}, .link = true},
      .media = pb::Media{.kind = "image", .url = "u", .file_key = Bytes(32, 3), .ct_sha256 = Bytes(32, 4),
                         .ct_size = 99, .name = "n.png", .mime = "image/png", .size = 98, .width = 640,
                         .height = 480, .duration_ms = 5, .thumb = {9}, .expires = 7, .caption = "c",
                         .sticker = true},
      .location = pb::Location{.lat = 52.5, .lng = -13.25, .accuracy = 8.5f, .name = "n", .address = "a"},
      .card = pb::Card{"s", "u", "i", "a", "n"},
      .link_auth = pb::LinkAuth{.gen_token = {1}, .exp = 5, .callback = "cb", .ext = "e",
                                .members = {{"m1", {2}}, {"m2", {}}}},
      .receipt = pb::Receipt{"burned", {"x", "y"}},
      .recall = pb::Recall{"t"},
      .pin = pb::Pin{"t", true},
      .edit = pb::Edit{"t", pb::Text{.content = "new"}},
      .reaction = pb::Reaction{"t", "👍", true},
      .sealed = pb::PinSealed{Bytes(16, 5), 65536, 3, Bytes(24, 6), {7, 8}, "hint"},
      .system = pb::System{"friend_req", {1, 2, 3}},
  };
  // A refused decode gives an empty optional, which compares unequal to the message and fails here
  // too.
  EXPECT_EQ(decode_message_pb(encode_message_pb(message)), message);

  const pb::FriendIntro intro{"default", "SID", Bytes(32, 1), pb::DkCert{Bytes(32, 2), 10, Bytes(64, 3)},
                              pb::Fk{Bytes(32, 4), 11, 12, Bytes(64, 5)}, "inv", "req", "hello",
                              "alice", "av", "v2"};
  EXPECT_EQ(decode_friend_intro_pb(encode_friend_intro_pb(intro)), intro);
  EXPECT_EQ(decode_fk_pb(encode_fk_pb(*intro.fk)), intro.fk);
  const pb::Keybook book{"SID", 3, 100, 200, Bytes(64, 1), Bytes(64, 2), Bytes(16, 3), Bytes(64, 4)};
  EXPECT_EQ(decode_keybook_pb(encode_keybook_pb(book)), book);
  EXPECT_EQ(decode_pin_sealed_pb(encode_pin_sealed_pb(*message.sealed)), message.sealed);
}

}  // namespace
}  // namespace velaro::messaging
