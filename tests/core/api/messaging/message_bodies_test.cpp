/*
 * Checks the functions that build encoded chat messages from typed arguments, and those that take
 * such bytes and return them with an option, group id or sender name changed. Builder output is
 * mostly decoded back into a pb::Message and compared whole with one written by hand; a few tests
 * compare raw hex instead. Decorators take bytes and return bytes, so the tests nest them, and the
 * innermost call runs first. Refusals are read through failure_of, which yields the failure text,
 * or "(no error)" when the call goes through. The tests share constants and small helpers but no
 * mutable state.
 */
#include "api/messaging/message_bodies.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "encoding/hex.h"
#include "messaging/message_pb.h"
#include "support/failure.h"

namespace velaro::api {
namespace VELARO_FILE_SCOPE {

using messaging::pb::Message;
namespace pb = messaging::pb;
using testing::failure_of;

const Bytes kFk = {0xF1, 0xF2};
const Bytes kGid = {0x67};

// EXPECT_TRUE records a failure without leaving the function, so bytes that do not parse still
// yield an empty Message. The caller's comparison can go on without dereferencing an empty
// optional, and the hex shows what was rejected.
Message decoded(const Bytes& bytes) {
  auto message = messaging::decode_message_pb(bytes);
  EXPECT_TRUE(message) << "not a message: " << hex_encode(bytes);
  return message.value_or(Message{});
}

// What every builder writes in front of its content, with and without a gid.
Message header(Bytes gid = {}) {
  // The builders write version 1 themselves; it is not among their arguments, so it is spelled out
  // here. The other values must match the .header given in the table rows, or the comparisons
  // fail.
  return {.v = 1, .id = "m1", .from = "S1", .fk_hash = kFk, .gid = std::move(gid), .ts = 1000};
}

Message with(Message m, auto fill) {
  fill(m);
  return m;
}

// Pins the wire bytes themselves, which a round trip cannot do if encoder and decoder change
// together. 08 01 is v = 1, 12 02 6d31 is the id "m1", 30 e807 is field 6 with 0x68 + 7 * 128 =
// 1000, and 52 04 opens the text record, whose 0a 02 6869 is "hi". The empty from, fk_hash and gid
// leave no bytes.
TEST(Builders, GoldenTextMessage) {
  EXPECT_EQ(hex_encode(encode_text({.header = {.id = "m1", .from = "", .ts = 1000}, .text = "hi"})),
            "080112026d3130e80752040a026869");
}

// Whole-message equality checks two things in a row: the content arrived, and no other record was
// written beside it. Optional records also compare by presence, so a row with pb::Text{} or
// pb::Recall{} demands an empty record and fails if the builder leaves it out.
TEST(Builders, WriteTheHeaderAndExactlyTheirContent) {
  const LinkAuthInfo auth{.token = Bytes(32, 7), .exp = 99, .callback = "https://cb", .ext = "x"};
  const MediaInfo media{.kind = "image",
                        .url = "u",
                        .file_key = {1},
                        .ct_sha256 = {2},
                        .ct_size = 30,
                        .name = "n",
                        .mime = "image/png",
                        .size = 20,
                        .width = 640,
                        .height = 480,
                        .duration_ms = 5,
                        .thumb = {3},
                        .expires = 77,
                        .caption = "c",
                        .sticker = true};
  const Bytes sealed = *hex_decode("0a0101");  // a PinSealed with a one-byte salt
  struct Case {
    const char* what;
    Bytes built;
    Message expected;
  };
  const Case cases[] = {
      {"text",
       encode_text({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .gid = kGid, .ts = 1000},
                    .text = "hi",
                    .mentions = {"", "a"}}),
       with(header(kGid),
            [](Message& m) {
              m.text = pb::Text{.content = "hi", .mentions = {"", "a"}};
            })},
      {"empty text",
       encode_text({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000}, .text = ""}),
       with(header(), [](Message& m) { m.text = pb::Text{}; })},
      {"link with auth",
       encode_link({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .gid = kGid, .ts = 1000},
                    .url = "https://l",
                    .auth = auth}),
       with(header(kGid),
            [](Message& m) {
              m.text = pb::Text{.content = "https://l", .link = true};
              m.link_auth =
                  pb::LinkAuth{.gen_token = Bytes(32, 7), .exp = 99, .callback = "https://cb", .ext = "x"};
            })},
      {"link without auth",
       encode_link({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                    .url = "https://l",
                    .auth = std::nullopt}),
       with(header(), [](Message& m) { m.text = pb::Text{.content = "https://l", .link = true}; })},
      {"card",
       encode_card({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .gid = kGid, .ts = 1000},
                    .card = {"s", "u", "i", "a", "n"},
                    .content = "look"}),
       with(header(kGid),
            [](Message& m) {
              m.text = pb::Text{.content = "look"};
              m.card = pb::Card{.sid = "s", .username = "u", .invite = "i", .avatar = "a", .nickname = "n"};
            })},
      {"location",
       encode_location({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                        .location = {1.5, -2.25, 3.5, "home", "street"},
                        .content = "here"}),
       with(header(),
            [](Message& m) {
              m.text = pb::Text{.content = "here"};
              m.location = pb::Location{
                  .lat = 1.5, .lng = -2.25, .accuracy = 3.5f, .name = "home", .address = "street"};
            })},
      {"media",
       encode_media({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000}, .media = media}),
       with(header(),
            [](Message& m) {
              m.media = pb::Media{.kind = "image",
                                  .url = "u",
                                  .file_key = {1},
                                  .ct_sha256 = {2},
                                  .ct_size = 30,
                                  .name = "n",
                                  .mime = "image/png",
                                  .size = 20,
                                  .width = 640,
                                  .height = 480,
                                  .duration_ms = 5,
                                  .thumb = {3},
                                  .expires = 77,
                                  .caption = "c",
                                  .sticker = true};
            })},
      {"edit",
       encode_edit({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                    .target_id = "t",
                    .content = "new"}),
       with(header(),
            [](Message& m) { m.edit = pb::Edit{.target_id = "t", .text = pb::Text{.content = "new"}}; })},
      {"pin",
       encode_pin({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                   .target_id = "t",
                   .pinned = true}),
       with(header(), [](Message& m) { m.pin = pb::Pin{.target_id = "t", .pinned = true}; })},
      {"unpin",
       encode_pin({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                   .target_id = "t",
                   .pinned = false}),
       with(header(), [](Message& m) { m.pin = pb::Pin{.target_id = "t"}; })},
      {"reaction",
       encode_reaction({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                        .target_id = "t",
                        .emoji = "👍",
                        .remove = true}),
       with(header(),
            [](Message& m) { m.reaction = pb::Reaction{.target_id = "t", .emoji = "👍", .remove = true}; })},
      {"recall",
       encode_recall({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000}, .target_id = ""}),
       with(header(), [](Message& m) { m.recall = pb::Recall{}; })},
      {"receipt",
       encode_receipt({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                       .kind = "burned",
                       .ids = {"a", "", "b"}}),
       with(header(),
            [](Message& m) {
              // The empty id in the middle must survive: an element of a repeated field is written
              // even when it is empty, so count and positions stay as given.
              m.receipt = pb::Receipt{.kind = "burned", .ids = {"a", "", "b"}};
            })},
      {"sealed",
       encode_sealed({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000}, .sealed = sealed}),
       with(header(), [](Message& m) { m.sealed = pb::PinSealed{.salt = {1}}; })},
      {"empty sealed record",
       encode_sealed({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000}}),
       with(header(), [](Message& m) { m.sealed = pb::PinSealed{}; })},
      {"system",
       encode_system({.kind = "nudge",
                      .header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                      .payload = {4, 5}}),
       with(header(),
            [](Message& m) {
              m.system = pb::System{.kind = "nudge", .payload = {4, 5}};
            })},
  };
  for (const auto& c : cases) EXPECT_EQ(decoded(c.built), c.expected) << c.what;
}

// Signed arguments meet unsigned wire fields here: a negative number becomes 0, and a width or
// height beyond 32 bits stops at the largest value instead of wrapping round.
TEST(Builders, NegativeAndOversizedNumbers) {
  EXPECT_EQ(decoded(encode_text({.header = {.id = "m1", .from = "S1", .ts = -5}, .text = ""})).ts, 0u);
  EXPECT_EQ(decoded(encode_text({.header = {.id = "m1", .from = "S1", .ts = INT64_MAX}, .text = ""})).ts,
            std::uint64_t{INT64_MAX});
  // Dereferencing media relies on encode_media writing the record even when its fields end up as
  // zero, as they do in the size and expires check below.
  const auto media_of = [](MediaInfo info) {
    return *decoded(encode_media({.header = {.id = "m", .from = "S", .ts = 0}, .media = info})).media;
  };
  EXPECT_EQ(media_of({.width = -1}).width, 0u);
  // Keeping just the low 32 bits of 5,000,000,000 would give 705,032,704, so this line tells
  // clamping from truncation.
  EXPECT_EQ(media_of({.width = 5'000'000'000}).width, 4'294'967'295u);
  EXPECT_EQ(media_of({.height = 4'294'967'296}).height, 4'294'967'295u);
  EXPECT_EQ(media_of({.duration_ms = -7}).duration_ms, 0u);
  EXPECT_EQ(media_of({.ct_size = -1}).ct_size, 0u);
  EXPECT_EQ(media_of({.size = -1, .expires = -2}), pb::Media{});
  // The record must still be there for the dereference: a negative expiry becomes 0 and does not
  // remove the authorisation.
  EXPECT_EQ(
      decoded(encode_link(
                  {.header = {.id = "m", .from = "S", .ts = 0}, .url = "l", .auth = LinkAuthInfo{.exp = -1}}))
          .link_auth->exp,
      0u);
}

TEST(Builders, AccuracyGoesOnTheWireAsTheNearestFloat) {
  // 0.1 rounds to the float 0x3dcccccd; the location record holds only that field.
  const Message m = decoded(encode_location(
      {.header = {.id = "m", .from = "S", .ts = 0}, .location = {.accuracy = 0.1}, .content = ""}));
  // The location is encoded again on its own to keep the header out of the hex. 62 05 opens field
  // 12 with five bytes, 1d is field 3 as a fixed 32-bit value, and cdcccc3d is the float with its
  // lowest byte first.
  EXPECT_EQ(hex_encode(messaging::encode_message_pb({.location = m.location})), "62051dcdcccc3d");
}

// sids and tokens are paired by position, and pairing stops at the end of the shorter list: with
// a, b, c and two tokens, c gets no entry. The builder accepts the mismatch without a failure.
TEST(Builders, GroupLinkPairsMembersUpToTheShorterList) {
  const Message m = decoded(
      encode_group_link({.id = "m1",
                         .from = "S1",
                         .ts = 1000,
                         .url = "https://g",
                         .auth = {.token = Bytes(32, 1), .exp = 5, .callback = "https://cb", .ext = "e"},
                         .sids = {"a", "b", "c"},
                         .tokens = {{0xA}, {0xB}}}));
  // header() does not fit here, since this message carries no fk_hash. gen_token is left empty as
  // well: the 32-byte auth.token given to the builder does not reach the wire, where the members
  // have tokens of their own.
  const Message expected = with(Message{.v = 1, .id = "m1", .from = "S1", .ts = 1000}, [](Message& e) {
    e.text = pb::Text{.content = "https://g", .link = true};
    e.link_auth =
        pb::LinkAuth{.exp = 5,
                     .callback = "https://cb",
                     .ext = "e",
                     .members = {{.sid = "a", .gen_token = {0xA}}, {.sid = "b", .gen_token = {0xB}}}};
  });
  EXPECT_EQ(m, expected);
  // With one sid and no tokens the shorter list has length 0, so members is empty although the
  // record itself is written.
  EXPECT_TRUE(decoded(encode_group_link({.id = "m", .from = "S", .ts = 0, .url = "l", .sids = {"a"}}))
                  .link_auth->members.empty());
  EXPECT_EQ(decoded(encode_group_link({.id = "m", .from = "S", .ts = 0, .url = "l", .tokens = {{1}, {2}}}))
                .link_auth,
            pb::LinkAuth{});
}

// The target id must be 1 to 64 bytes long and is checked first; the emoji must be 1 to 32 bytes.
// The row with both empty shows the order, as it reports the target.
TEST(Builders, ReactionChecksTargetThenEmoji) {
  struct Case {
    std::string target;
    std::string emoji;
    const char* failure;
  };
  const Case cases[] = {
      {"t", "", "表情不对"},
      {"", "", "回应的消息 id 不对"},
      {std::string(65, 't'), "👍", "回应的消息 id 不对"},
      {std::string(64, 't'), std::string(33, 'e'), "表情不对"},
      {std::string(64, 't'), std::string(32, 'e'), "(no error)"},
      {"t", "👍", "(no error)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure_of([&] {
                encode_reaction({.header = {.id = "m", .from = "S", .ts = 0},
                                 .target_id = c.target,
                                 .emoji = c.emoji,
                                 .remove = false});
              }),
              c.failure)
        << c.target.size() << "-byte target, " << c.emoji.size() << "-byte emoji";
}

TEST(Builders, SealedNeedsAWellFormedRecord) {
  // 0a 05 announces five bytes for field 1 and a single one follows, so the record is cut short.
  // The builder has to parse the sealed bytes to notice this; it does not just copy them into the
  // message.
  EXPECT_EQ(failure_of([] {
              encode_sealed({.header = {.id = "m", .from = "S", .ts = 0}, .sealed = {0x0a, 0x05, 0x01}});
            }),
            "消息格式错误");
  EXPECT_EQ(failure_of([] {
              encode_sealed({.header = {.id = "m", .from = "S", .ts = 0}, .sealed = {0x32, 0x01, 0xFF}});
            }),
            "消息格式错误");  // hint not UTF-8
}

// Decorators.

const Bytes kSealedRecord = *hex_decode("0a0101");

struct Kind {
  const char* name;
  Bytes body;
};

// Builds one small valid message per row; link, card and location are listed apart although they
// travel as text with something attached. The name is the key into the expectation table below, so
// a kind added here needs a row there too, or expected.at throws std::out_of_range.
std::vector<Kind> every_kind() {
  return {
      {"text", encode_text({.header = {.id = "m", .from = "S", .ts = 0}, .text = "hi"})},
      {"link",
       encode_link({.header = {.id = "m", .from = "S", .ts = 0}, .url = "https://l", .auth = std::nullopt})},
      {"card",
       encode_card({.header = {.id = "m", .from = "S", .ts = 0}, .card = {.sid = "s"}, .content = ""})},
      {"location", encode_location({.header = {.id = "m", .from = "S", .ts = 0}, .content = ""})},
      {"media", encode_media({.header = {.id = "m", .from = "S", .ts = 0}})},
      {"sealed", encode_sealed({.header = {.id = "m", .from = "S", .ts = 0}, .sealed = kSealedRecord})},
      {"edit",
       encode_edit({.header = {.id = "m", .from = "S", .ts = 0}, .target_id = "t", .content = "new"})},
      {"pin", encode_pin({.header = {.id = "m", .from = "S", .ts = 0}, .target_id = "t", .pinned = true})},
      {"reaction",
       encode_reaction(
           {.header = {.id = "m", .from = "S", .ts = 0}, .target_id = "t", .emoji = "e", .remove = false})},
      {"recall", encode_recall({.header = {.id = "m", .from = "S", .ts = 0}, .target_id = "t"})},
      {"receipt",
       encode_receipt({.header = {.id = "m", .from = "S", .ts = 0}, .kind = "burned", .ids = {"t"}})},
      {"system", encode_system({.kind = "nudge", .header = {.id = "m", .from = "S", .ts = 0}})},
  };
}

// Text-like and media messages take the four restricted decorators, and sealed ones take them
// except for the pin. Kinds that act on or report about other messages, and system messages, take
// none of the four.
TEST(Decorators, AcceptOnlyTheirKindsOfMessage) {
  const std::string ok = "(no error)";
  struct Expectation {
    std::string reply, notice, burn, pin;
  };
  const std::string no_reply = "只有文字、媒体和带 PIN 码的消息可以回复别的消息";
  const std::string no_notice = "只有文字、媒体和带 PIN 码的消息可以作为通知发送";
  const std::string no_burn = "只有文字和媒体消息可以阅后即焚";
  const std::string no_pin = "只有文字和媒体消息可以置顶发送";
  const std::map<std::string, Expectation> expected = {
      {"text", {ok, ok, ok, ok}},
      {"link", {ok, ok, ok, ok}},
      {"card", {ok, ok, ok, ok}},
      {"location", {ok, ok, ok, ok}},
      {"media", {ok, ok, ok, ok}},
      {"sealed", {ok, ok, ok, no_pin}},
      {"edit", {no_reply, no_notice, no_burn, no_pin}},
      {"pin", {no_reply, no_notice, no_burn, no_pin}},
      {"reaction", {no_reply, no_notice, no_burn, no_pin}},
      {"recall", {no_reply, no_notice, no_burn, no_pin}},
      {"receipt", {no_reply, no_notice, no_burn, no_pin}},
      {"system", {no_reply, no_notice, no_burn, no_pin}},
  };
  for (const auto& [name, body] : every_kind()) {
    const Expectation& e = expected.at(name);
    EXPECT_EQ(failure_of([&] { with_reply(body, "r"); }), e.reply) << name;
    EXPECT_EQ(failure_of([&] { with_notice(body, "n"); }), e.notice) << name;
    EXPECT_EQ(failure_of([&] { with_burn(body, 10); }), e.burn) << name;
    EXPECT_EQ(failure_of([&] { with_pin(body); }), e.pin) << name;
    EXPECT_EQ(failure_of([&] { with_gid({.inner = body, .gid = {1}}); }), ok) << name;
    EXPECT_EQ(failure_of([&] { with_sender_name(body, "n"); }), ok) << name;
  }
}

// The recall rows combine an empty id with a wrong kind, and the expected text is the one about
// the kind. Ids are measured in bytes and may be 1 to 64 long.
TEST(Decorators, CheckTheKindBeforeTheId) {
  const Bytes text = encode_text({.header = {.id = "m", .from = "S", .ts = 0}, .text = "hi"});
  const Bytes recall = encode_recall({.header = {.id = "m", .from = "S", .ts = 0}, .target_id = "t"});
  struct Case {
    const char* what;
    // A callable delays the decorator until failure_of runs it; called while the table is being
    // filled, a refusal would not be caught there.
    std::function<Bytes()> call;
    const char* failure;
  };
  const Case cases[] = {
      {"reply id of 64 bytes", [&] { return with_reply(text, std::string(64, 'r')); }, "(no error)"},
      {"reply id of 65 bytes", [&] { return with_reply(text, std::string(65, 'r')); }, "回复的消息 id 不对"},
      {"empty reply id", [&] { return with_reply(text, ""); }, "回复的消息 id 不对"},
      {"empty reply id on a recall", [&] { return with_reply(recall, ""); },
       "只有文字、媒体和带 PIN 码的消息可以回复别的消息"},
      {"notice id of 64 bytes", [&] { return with_notice(text, std::string(64, 'n')); }, "(no error)"},
      {"notice id of 65 bytes", [&] { return with_notice(text, std::string(65, 'n')); }, "通知 id 不对"},
      {"empty notice id", [&] { return with_notice(text, ""); }, "通知 id 不对"},
      {"empty notice id on a recall", [&] { return with_notice(recall, ""); },
       "只有文字、媒体和带 PIN 码的消息可以作为通知发送"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of(c.call), c.failure) << c.what;
}

TEST(Decorators, RefuseWhatIsNotAMessage) {
  // 52 is the tag of field 10 with its length missing; 52 05 0a promises five bytes and has one;
  // 12 01 ff puts a byte that is not UTF-8 into the id; 50 01 gives field 10 as a varint instead
  // of a length-delimited record.
  const Bytes broken[] = {{0x52}, {0x52, 0x05, 0x0a}, {0x12, 0x01, 0xFF}, {0x50, 0x01}};
  for (const Bytes& bytes : broken) {
    const std::string hex = hex_encode(bytes);
    EXPECT_EQ(failure_of([&] { with_reply(bytes, "r"); }), "消息格式错误") << hex;
    EXPECT_EQ(failure_of([&] { with_burn(bytes, 5); }), "消息格式错误") << hex;
    EXPECT_EQ(failure_of([&] { with_pin(bytes); }), "消息格式错误") << hex;
    EXPECT_EQ(failure_of([&] { with_notice(bytes, "n"); }), "消息格式错误") << hex;
    EXPECT_EQ(failure_of([&] { with_gid({.inner = bytes}); }), "消息格式错误") << hex;
    EXPECT_EQ(failure_of([&] { with_sender_name(bytes, ""); }), "消息格式错误") << hex;
  }
}

// The time moves to the nearest of 5, 10, 30, 60 and 300 seconds, and a tie goes to the shorter
// one. 20 lies midway between 10 and 30 and gives 10, while 21 gives 30; 180 lies midway between
// 60 and 300 and gives 60, while 181 gives 300.
TEST(Decorators, BurnSnapsEveryTimeAndForbidsForwarding) {
  const Bytes text = encode_text({.header = {.id = "m", .from = "S", .ts = 0}, .text = "hi"});
  const std::pair<std::uint32_t, std::uint32_t> snaps[] = {
      {0, 5},   {1, 5},   {7, 5},    {8, 10},    {10, 10},   {20, 10},       {21, 30},          {45, 30},
      {46, 60}, {60, 60}, {180, 60}, {181, 300}, {300, 300}, {100'000, 300}, {UINT32_MAX, 300},
  };
  for (const auto& [given, snapped] : snaps) {
    const Message m = decoded(with_burn(text, given));
    ASSERT_TRUE(m.opt && m.opt->burn) << given;
    EXPECT_EQ(m.opt->burn->ttl_s, snapped) << given;
    EXPECT_TRUE(m.opt->no_forward) << given;
  }
}

// The order of the two calls matters: pinning a burning message is refused, while burning a pinned
// one is allowed.
TEST(Decorators, PinAndBurn) {
  const Bytes text = encode_text({.header = {.id = "m", .from = "S", .ts = 0}, .text = "hi"});
  EXPECT_EQ(failure_of([&] { with_pin(with_burn(text, 5)); }), "阅后即焚消息不能置顶");
  // with_burn leaves the pin flag in the bytes. It is decode_message that passes over the flag and
  // reports such a message as burning and not pinned.
  const Message pinned_then_burnt = decoded(with_burn(with_pin(text), 5));
  EXPECT_EQ(pinned_then_burnt.opt,
            (pb::Options{.burn = pb::Burn{.ttl_s = 5}, .no_forward = true, .pin = true}));
  EXPECT_EQ(decoded(with_pin(text)).opt, pb::Options{.pin = true});
  const Bytes sealed = encode_sealed({.header = {.id = "m", .from = "S", .ts = 0}, .sealed = kSealedRecord});
  EXPECT_EQ(decoded(with_burn(sealed, 30)).opt->burn, pb::Burn{.ttl_s = 30});
  EXPECT_EQ(failure_of([&] { with_pin(sealed); }), "只有文字和媒体消息可以置顶发送");
}

TEST(Decorators, LeaveTheOtherOptionsAlone) {
  const Bytes text = encode_text({.header = {.id = "m", .from = "S", .ts = 0}, .text = "hi"});
  // Read from the inside out: reply to old, notice n1, burn 60, reply to new. The last reply
  // replaces the first, and the notice and burn set in between stay.
  const Message m = decoded(with_reply(with_burn(with_notice(with_reply(text, "old"), "n1"), 60), "new"));
  EXPECT_EQ(
      m.opt,
      (pb::Options{.reply_to = "new", .burn = pb::Burn{.ttl_s = 60}, .no_forward = true, .notice_id = "n1"}));
  EXPECT_EQ(decoded(with_burn(with_burn(text, 300), 5)).opt->burn->ttl_s, 5u);
  EXPECT_EQ(decoded(with_notice(with_notice(text, "a"), "b")).opt->notice_id, "b");
  // Everything but the options comes through unchanged.
  Message expected = decoded(text);
  expected.opt = pb::Options{.reply_to = "r"};
  EXPECT_EQ(decoded(with_reply(text, "r")), expected);
}

TEST(Decorators, GidAndSenderName) {
  const Bytes text = encode_text({.header = {.id = "m", .from = "S", .gid = {0x01}, .ts = 0}, .text = "hi"});
  EXPECT_EQ(decoded(with_gid({.inner = text, .gid = {0xAA, 0xBB}})).gid, (Bytes{0xAA, 0xBB}));
  EXPECT_TRUE(decoded(with_gid({.inner = text})).gid.empty());
  EXPECT_FALSE(decoded(with_gid({.inner = text})).opt.has_value());

  std::string hundred_fifty;
  // The character takes three bytes in UTF-8, so 150 of them are 450 bytes. The limit counts
  // characters: 100 of them, or 300 bytes, are kept and none is split.
  for (int i = 0; i < 150; ++i) hundred_fifty += "名";
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "名";
  // Names are trimmed at both ends first and cut afterwards; inner spaces stay. In the last row
  // trimming leaves 101 characters and the cut drops the x. Cutting first would spend two of the
  // hundred places on the leading spaces.
  const std::pair<std::string, std::string> names[] = {
      {"  Alice \t", "Alice"},
      {"\u3000\u00a0Bob\u2003\n", "Bob"},  // ideographic, no-break and em spaces are white space too
      {"   ", ""},
      {"", ""},
      {"a  b", "a  b"},
      {hundred_fifty, hundred},
      {"  " + hundred + "x  ", hundred},
  };
  for (const auto& [given, written] : names)
    EXPECT_EQ(decoded(with_sender_name(text, given)).sender_name, written) << given;
  EXPECT_EQ(decoded(with_sender_name(with_sender_name(text, "a"), "b")).sender_name, "b");
}

TEST(Decorators, DropFieldsTheDecoderSkips) {
  // A text message with an unknown field 9 (varint 5) in front.
  const Bytes with_unknown = *hex_decode(
      "4805"
      "52040a026869");
  // Passing no gid changes nothing in a message that has none, so the loss of 48 05 comes from
  // decoding and encoding again, which a decorator does even when it has nothing to change.
  EXPECT_EQ(hex_encode(with_gid({.inner = with_unknown})), "52040a026869");
}

}  // namespace
}  // namespace velaro::api
