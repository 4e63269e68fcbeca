/*
 * Tests how encoded message bytes are read into an Inbound, and how a group member finds its own
 * token in a group link. The first table round-trips builder and decorator output; later tests
 * often encode a pb::Message directly through body(), which reaches values that the builders clamp
 * or refuse. Bad input has two outcomes: broken framing, or times and sizes too large for a signed
 * value, make decode_message fail, while a card, location, link authorisation or reaction out of
 * bounds is dropped without a failure. The tests share constants and helpers but no mutable state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "api/messaging/keys.h"
#include "api/messaging/message_bodies.h"
#include "encoding/hex.h"
#include "messaging/message_pb.h"
#include "support/failure.h"

namespace velaro::api {
namespace VELARO_FILE_SCOPE {

namespace pb = messaging::pb;
using testing::failure_of;

// The first unsigned value that a signed 64-bit integer cannot hold; kTwoTo63 - 1 is the largest
// that fits. The range tests use the pair to check both sides of the limit.
constexpr std::uint64_t kTwoTo63 = std::uint64_t{1} << 63;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const Bytes kFk = {0xF1, 0xF2};
// Parentheses make 32 copies of 0x70; braces would list two bytes. 32 is the length the decoder
// demands of a link token.
const Bytes kToken(32, 0x70);

// Repeats a whole UTF-8 sequence, which std::string(n, c) cannot do because it takes a single
// byte. With a one-character piece, times is the length in characters, the unit of the name
// limits.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Encodes without the builders' checks and clamping, so a test can put an empty emoji or a time of
// 2^63 on the wire.
Bytes body(const pb::Message& m) { return messaging::encode_message_pb(m); }

// The header fields that every decoded message carries.
Inbound inbound(std::string op) {
  // Fields not named here keep their defaults, so comparing with the result also proves that
  // nothing else was filled in. The values must match the headers in the round-trip table.
  return {.op = std::move(op), .id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000};
}

Inbound with(Inbound in, const std::function<void(Inbound&)>& fill) {
  fill(in);
  return in;
}

// The inputs lie inside the decoder's bounds and so come back unchanged. Where a decorator
// rewrites a value, the row expects the rewritten one, such as " Alice " read back as "Alice".
TEST(DecodeMessage, GivesBackWhatTheBuildersAndDecoratorsPutIn) {
  const MediaInfo media{.kind = "video",
                        .url = "https://b",
                        .file_key = Bytes(32, 1),
                        .ct_sha256 = Bytes(32, 2),
                        .ct_size = 1 << 20,
                        .name = "clip.mp4",
                        .mime = "video/mp4",
                        .size = 1000,
                        .width = 1920,
                        .height = 1080,
                        .duration_ms = 4000,
                        .thumb = {9, 9},
                        .expires = 1'800'000'000,
                        .caption = "look",
                        .sticker = false};
  const CardInfo card{.sid = "C1", .username = "carol", .invite = "inv", .avatar = "av", .nickname = "Caz"};
  const LocationInfo place{
      .lat = 48.5, .lng = -122.25, .accuracy = 12.5, .name = "park", .addr = "1 Main St"};
  const LinkAuthInfo auth{
      .token = kToken, .exp = 1'900'000'000, .callback = "https://cb.example/x", .ext = "e"};
  const Intro intro{.ns = "default",
                    .sid = "S1",
                    .ik = Bytes(32, 3),
                    .dk_pub = Bytes(32, 4),
                    .dk_created = 10,
                    .dk_sig = Bytes(64, 5),
                    .fk_pub = Bytes(32, 6),
                    .fk_created = 20,
                    .fk_expires = 30,
                    .fk_sig = Bytes(64, 7),
                    .invite = "i",
                    .req_id = "r",
                    .greeting = "hello",
                    .username = "alice",
                    .avatar = "a1",
                    .avatar_ver = "v1"};
  // The decoder hands a sealed record back as bytes rather than as fields, so the same encoded
  // value serves as builder input and as expected result.
  const Bytes sealed_record = messaging::encode_pin_sealed_pb({.salt = Bytes(16, 1),
                                                               .kdf_m_kib = 65536,
                                                               .kdf_t = 3,
                                                               .nonce = Bytes(24, 2),
                                                               .ct = {3, 4},
                                                               .hint = "生日"});
  const Bytes gid = {0x0A, 0x0B};
  struct Case {
    const char* what;
    Bytes built;
    Inbound expected;
  };
  const Case cases[] = {
      {"text in a group",
       with_sender_name(
           with_gid({.inner = with_reply(
                         encode_text({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                                      .text = "hi @b",
                                      .mentions = {"B1", ""}}),
                         "r0"),
                     .gid = gid}),
           " Alice "),
       with(inbound("text"),
            [&](Inbound& in) {
              in.gid = gid;
              in.text = "hi @b";
              in.mentions = {"B1", ""};
              in.reply_to = "r0";
              in.sender_name = "Alice";
            })},
      {"pinned text",
       with_notice(
           with_pin(with_reply(encode_text({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                                            .text = "plain"}),
                               "r0")),
           "n0"),
       with(inbound("text"),
            [](Inbound& in) {
              in.text = "plain";
              in.reply_to = "r0";
              in.pinned = true;
              in.notice_id = "n0";
            })},
      {"burning text",
       with_burn(
           encode_text({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000}, .text = "plain"}),
           0),
       with(inbound("text"),
            [](Inbound& in) {
              in.text = "plain";
              // A requested time of 0 does not mean no burning: with_burn writes the shortest
              // step, 5 seconds.
              in.burn_ttl = 5;
            })},
      {"pinned, then burning",
       with_burn(with_pin(encode_text(
                     {.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000}, .text = "plain"})),
                 45),
       with(inbound("text"),
            [](Inbound& in) {
              in.text = "plain";
              // The bytes still hold the pin flag, but burning takes precedence and pinned stays
              // false. 45 lies midway between 30 and 60 and was written as 30.
              in.burn_ttl = 30;
            })},
      {"1:1 link",
       encode_link({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                    .url = "https://l",
                    .auth = auth}),
       with(inbound("text"),
            [&](Inbound& in) {
              in.text = "https://l";
              // A link has no op of its own: it arrives as text with this flag set. Card and
              // location rows work the same way, with the extra record beside the text.
              in.link = true;
              in.link_auth = auth;
            })},
      {"card",
       encode_card({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                    .card = card,
                    .content = "meet carol"}),
       with(inbound("text"),
            [&](Inbound& in) {
              in.text = "meet carol";
              in.card = card;
            })},
      {"location",
       encode_location({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                        .location = place,
                        .content = "here"}),
       with(inbound("text"),
            [&](Inbound& in) {
              in.text = "here";
              in.location = place;
            })},
      {"media",
       with_burn(with_reply(encode_media({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                                          .media = media}),
                            "r0"),
                 300),
       with(inbound("media"),
            [&](Inbound& in) {
              in.media = media;
              in.reply_to = "r0";
              in.burn_ttl = 300;
            })},
      {"sealed",
       with_burn(with_reply(encode_sealed({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                                           .sealed = sealed_record}),
                            "r0"),
                 60),
       with(inbound("sealed"),
            [&](Inbound& in) {
              in.sealed = sealed_record;
              in.reply_to = "r0";
              in.burn_ttl = 60;
            })},
      {"edit",
       encode_edit({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                    .target_id = "t0",
                    .content = "fixed"}),
       with(inbound("edit"),
            [](Inbound& in) {
              in.target_id = "t0";
              in.text = "fixed";
            })},
      {"pin",
       encode_pin({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                   .target_id = "t0",
                   .pinned = true}),
       with(inbound("pin"),
            [](Inbound& in) {
              in.target_id = "t0";
              in.pinned = true;
            })},
      {"unpin",
       encode_pin({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                   .target_id = "t0",
                   .pinned = false}),
       with(inbound("pin"), [](Inbound& in) { in.target_id = "t0"; })},
      {"reaction",
       encode_reaction({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                        .target_id = "t0",
                        .emoji = "👍",
                        .remove = true}),
       with(inbound("reaction"),
            [](Inbound& in) {
              in.target_id = "t0";
              in.emoji = "👍";
              in.remove = true;
            })},
      {"recall",
       encode_recall({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000}, .target_id = "t0"}),
       with(inbound("recall"), [](Inbound& in) { in.target_id = "t0"; })},
      {"receipt",
       encode_receipt({.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                       .kind = "burned",
                       .ids = {"a", "b"}}),
       with(inbound("receipt"),
            [](Inbound& in) {
              in.receipt_kind = "burned";
              in.receipt_ids = {"a", "b"};
            })},
      {"nudge",
       encode_system({.kind = "nudge", .header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000}}),
       inbound("nudge")},
      {"other system kind",
       encode_system({.kind = "group_invite",
                      .header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000},
                      .payload = {1, 2}}),
       with(inbound("group_invite"),
            [](Inbound& in) {
              // For a system message the kind itself becomes op, and the payload is handed on as
              // raw bytes.
              in.payload = {1, 2};
            })},
      {"keybook",
       encode_keybook_msg(
           {.header = {.id = "m1", .from = "S1", .fk_hash = kFk, .ts = 1000}, .keybook = {7, 7}}),
       with(inbound("keybook"),
            [](Inbound& in) {
              in.keybook = {7, 7};
              // A keybook fills both fields with the same bytes, so code that reads payload sees
              // it as well.
              in.payload = {7, 7};
            })},
      {"friend request",
       encode_intro({.kind = "friend_req", .id = "m1", .from = "S1", .ts = 1000, .intro = intro}),
       with(inbound("friend_req"),
            [&](Inbound& in) {
              // encode_intro writes no key hash, so the one set by inbound() has to be cleared.
              // payload stays empty, because the parsed introduction takes its place.
              in.fk_hash = {};
              in.intro = intro;
            })},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_message(c.built), c.expected) << c.what;
}

// These three kinds have their payload parsed into intro. SystemMessages holds the counterpart,
// fk_update, which gets no intro.
TEST(DecodeMessage, EveryIntroductionKindCarriesAnIntro) {
  const Intro intro{.ns = "default", .sid = "S1", .fk_created = 1, .fk_expires = 2};
  for (const char* kind : {"friend_req", "friend_accept", "fk_renew"}) {
    const Inbound in =
        decode_message(encode_intro({.kind = kind, .id = "m1", .from = "S1", .ts = 1000, .intro = intro}));
    EXPECT_EQ(in.op, kind);
    EXPECT_EQ(in.intro, intro) << kind;
    EXPECT_TRUE(in.payload.empty()) << kind;
  }
}

TEST(DecodeMessage, RefusesWhatIsNotAMessage) {
  // 52 is a tag without its length, ff an unfinished varint, 1201ff an id that is not UTF-8, 5001
  // field 10 with the wrong wire type, and 3a0218 a field 7 that promises two bytes and has one.
  for (const char* hex : {"52", "ff", "1201ff", "5001", "3a0218"})
    EXPECT_EQ(failure_of([&] { decode_message(*hex_decode(hex)); }), "消息格式错误") << hex;
}

// Content records are tried in a fixed order and the first one present sets op; the others are
// ignored and cause no failure. The test peels records off one at a time to show the order text,
// media, sealed, recall.
TEST(DecodeMessage, TheFirstContentRecordDecidesTheKind) {
  const pb::Message everything{.text = pb::Text{.content = "t"},
                               .media = pb::Media{.kind = "k"},
                               .recall = pb::Recall{.target_id = "r"},
                               .sealed = pb::PinSealed{},
                               .system = pb::System{.kind = "nudge"}};
  const Inbound in = decode_message(body(everything));
  EXPECT_EQ(in.op, "text");
  EXPECT_FALSE(in.media);
  EXPECT_TRUE(in.target_id.empty());
  EXPECT_TRUE(in.sealed.empty());

  pb::Message rest = everything;
  rest.text.reset();
  EXPECT_EQ(decode_message(body(rest)).op, "media");
  rest.media.reset();
  // The order is not that of the fields in pb::Message: recall is declared before sealed, yet
  // sealed is chosen first.
  EXPECT_EQ(decode_message(body(rest)).op, "sealed");
  rest.sealed.reset();
  EXPECT_EQ(decode_message(body(rest)).op, "recall");
  // An invalid reaction still decides the kind: the system record behind it is not read.
  EXPECT_EQ(decode_message(body({.reaction = pb::Reaction{}, .system = pb::System{.kind = "nudge"}})).op,
            "unknown");

  // A message without content can still be read: op becomes "unknown", the gid and sender name
  // come through, and the reply id and pin in the options are not reported. v = 7 is accepted, so
  // decoding does not insist on version 1.
  const pb::Message header_only{.v = 7,
                                .id = "m1",
                                .from = "S1",
                                .fk_hash = kFk,
                                .gid = {1},
                                .ts = 1000,
                                .opt = pb::Options{.reply_to = "r", .pin = true},
                                .sender_name = "n"};
  EXPECT_EQ(decode_message(body(header_only)), with(inbound("unknown"), [](Inbound& unknown) {
              unknown.gid = {1};
              unknown.sender_name = "n";
            }));
}

// Options count for text, media and sealed messages, though a sealed one is not reported as
// pinned. The receipt and edit rows carry options that must be ignored.
TEST(DecodeMessage, ReadsOptionsOfChatContentOnly) {
  struct Case {
    const char* what;
    pb::Message message;
    std::uint32_t burn_ttl;
    bool pinned;
    std::string reply_to;
    std::string notice_id;
  };
  const auto opt = [](pb::Options o) { return o; };
  const pb::Text text{.content = "t"};
  // Burn times are snapped again on reading, since the bytes need not come from with_burn: 12
  // becomes 10, 181 becomes 300 and so does 2^32 - 1. A burn record of 0 still gives 5 seconds,
  // while a missing record gives 0, even with no_forward set. Ids over 64 bytes read as empty and
  // do not make the message fail.
  const Case cases[] = {
      {"pin and a burn of 12 s",
       {.opt = opt({.burn = pb::Burn{12}, .pin = true}), .text = text},
       10,
       false,
       "",
       ""},
      {"pin without burn", {.opt = opt({.pin = true}), .text = text}, 0, true, "", ""},
      {"burn of 0", {.opt = opt({.burn = pb::Burn{0}}), .text = text}, 5, false, "", ""},
      {"no burn record", {.opt = opt({.no_forward = true}), .text = text}, 0, false, "", ""},
      {"burn of 2^32 - 1",
       {.opt = opt({.burn = pb::Burn{UINT32_MAX}}), .media = pb::Media{}},
       300,
       false,
       "",
       ""},
      {"sealed and pinned",
       {.opt = opt({.reply_to = "r", .burn = pb::Burn{181}, .pin = true}), .sealed = pb::PinSealed{}},
       300,
       false,
       "r",
       ""},
      {"sealed, pinned, not burning",
       {.opt = opt({.pin = true}), .sealed = pb::PinSealed{}},
       0,
       false,
       "",
       ""},
      {"receipt with options",
       {.opt = opt({.reply_to = "r", .burn = pb::Burn{5}, .pin = true, .notice_id = "n"}),
        .receipt = pb::Receipt{.kind = "burned"}},
       0,
       false,
       "",
       ""},
      {"edit with options",
       {.opt = opt({.reply_to = "r", .pin = true}), .edit = pb::Edit{}},
       0,
       false,
       "",
       ""},
      {"ids of 64 bytes",
       {.opt = opt({.reply_to = std::string(64, 'r'), .notice_id = std::string(64, 'n')}), .text = text},
       0,
       false,
       std::string(64, 'r'),
       std::string(64, 'n')},
      {"ids of 65 bytes",
       {.opt = opt({.reply_to = std::string(65, 'r'), .notice_id = std::string(65, 'n')}), .text = text},
       0,
       false,
       "",
       ""},
  };
  for (const auto& c : cases) {
    const Inbound in = decode_message(body(c.message));
    EXPECT_EQ(in.burn_ttl, c.burn_ttl) << c.what;
    EXPECT_EQ(in.pinned, c.pinned) << c.what;
    EXPECT_EQ(in.reply_to, c.reply_to) << c.what;
    EXPECT_EQ(in.notice_id, c.notice_id) << c.what;
  }
}

// The wire numbers are unsigned and those in Inbound are signed, so 2^63 and above is refused
// instead of turning negative. The first offender is named, in the order ts, ct_size, size,
// expires; three rows hold two bad values to pin that order.
TEST(DecodeMessage, TimesAndSizesMustFitSignedValues) {
  struct Case {
    const char* what;
    pb::Message message;
    const char* failure;
  };
  const Case cases[] = {
      {"ts of 2^63 - 1", {.ts = kTwoTo63 - 1}, "(no error)"},
      {"ts of 2^63", {.ts = kTwoTo63}, "ts 超出范围"},
      {"ts before the media", {.ts = kTwoTo63, .media = pb::Media{.ct_size = kTwoTo63}}, "ts 超出范围"},
      {"ct_size", {.media = pb::Media{.ct_size = kTwoTo63, .size = kTwoTo63}}, "ct_size 超出范围"},
      {"size", {.media = pb::Media{.size = kTwoTo63, .expires = kTwoTo63}}, "size 超出范围"},
      {"expires", {.media = pb::Media{.expires = UINT64_MAX}}, "expires 超出范围"},
      {"media sizes beside a text are not read",
       {.text = pb::Text{}, .media = pb::Media{.size = kTwoTo63}},
       "(no error)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure_of([&] { decode_message(body(c.message)); }), c.failure) << c.what;
  EXPECT_EQ(decode_message(body({.ts = kTwoTo63 - 1})).ts, INT64_MAX);
  const Inbound wide =
      decode_message(body({.media = pb::Media{.width = UINT32_MAX, .duration_ms = UINT32_MAX}}));
  // The 32-bit maximum has to widen as an unsigned number; through a signed 32-bit step it would
  // arrive as -1.
  EXPECT_EQ(wide.media->width, 4'294'967'295);
  EXPECT_EQ(wide.media->duration_ms, 4'294'967'295);
}

// Trimming is the work of with_sender_name when the name is written. The decoder keeps the spaces
// and just limits the length to 100 characters, here 300 of 450 bytes.
TEST(DecodeMessage, SenderNameIsCutNotTrimmed) {
  EXPECT_EQ(decode_message(body({.sender_name = repeat("名", 150)})).sender_name, repeat("名", 100));
  EXPECT_EQ(decode_message(body({.sender_name = "  a "})).sender_name, "  a ");
}

// A bad coordinate removes the location, whereas a bad accuracy is set to 0 and the location
// stays. The limits 90 and 180 are themselves allowed, and NaN or infinity in a coordinate counts
// as out of bounds.
TEST(DecodeMessage, DropsALocationOutOfBounds) {
  struct Case {
    double lat, lng;
    float accuracy;
    std::optional<double> read_accuracy;  // nothing: the location is dropped
  };
  const Case cases[] = {
      {90.0, -180.0, 5.5f, 5.5},
      {-90.0, 180.0, 1.0f, 1.0},
      {90.0001, 0, 1.0f, std::nullopt},
      {0, 180.0001, 1.0f, std::nullopt},
      {kNaN, 0, 1.0f, std::nullopt},
      {0, kNaN, 1.0f, std::nullopt},
      {kInf, 0, 1.0f, std::nullopt},
      {0, -kInf, 1.0f, std::nullopt},
      {0, 0, -1.0f, 0.0},
      {0, 0, 0.0f, 0.0},
      {0, 0, std::nanf(""), 0.0},
      {0, 0, HUGE_VALF, 0.0},
  };
  for (const auto& c : cases) {
    const Inbound in = decode_message(body(
        {.text = pb::Text{}, .location = pb::Location{.lat = c.lat, .lng = c.lng, .accuracy = c.accuracy}}));
    // Losing the location neither changes the kind nor refuses the message, because the text
    // record is still there.
    EXPECT_EQ(in.op, "text");
    ASSERT_EQ(in.location.has_value(), c.read_accuracy.has_value()) << c.lat << ", " << c.lng;
    if (in.location) {
      EXPECT_EQ(in.location->accuracy, *c.read_accuracy) << c.accuracy;
    }
  }
  // lat and lng default to 0, which is within bounds, so the location is kept. Long strings are
  // shortened, not rejected: the name goes from 101 characters to 100, the address from 201 to
  // 200.
  const Inbound named = decode_message(
      body({.text = pb::Text{},
            .location = pb::Location{.name = repeat("地", 101), .address = repeat("址", 201)}}));
  EXPECT_EQ(named.location->name, repeat("地", 100));
  EXPECT_EQ(named.location->addr, repeat("址", 200));
}

// One field out of bounds drops the card as a whole, except for the nickname, which is cut to 64
// characters. sid must be 1 to 64 bytes, invite at most 1024 bytes and avatar at most 256.
TEST(DecodeMessage, DropsACardOutOfBounds) {
  struct Case {
    const char* what;
    pb::Card card;
    bool kept;
  };
  // The username limit counts characters: 64 of the three-byte 用 make 192 bytes and pass, while 65
  // one-byte letters do not.
  const Case cases[] = {
      {"empty sid", {.sid = ""}, false},
      {"sid of 64 bytes", {.sid = std::string(64, 's')}, true},
      {"sid of 65 bytes", {.sid = std::string(65, 's')}, false},
      {"username of 64 characters", {.sid = "s", .username = repeat("用", 64)}, true},
      {"username of 65 characters", {.sid = "s", .username = std::string(65, 'u')}, false},
      {"invite of 1024 bytes", {.sid = "s", .invite = std::string(1024, 'i')}, true},
      {"invite of 1025 bytes", {.sid = "s", .invite = std::string(1025, 'i')}, false},
      {"avatar of 256 bytes", {.sid = "s", .avatar = std::string(256, 'a')}, true},
      {"avatar of 257 bytes", {.sid = "s", .avatar = std::string(257, 'a')}, false},
      {"long nickname", {.sid = "s", .nickname = repeat("昵", 70)}, true},
  };
  for (const auto& c : cases) {
    const Inbound in = decode_message(body({.text = pb::Text{}, .card = c.card}));
    EXPECT_EQ(in.card.has_value(), c.kept) << c.what;
  }
  const Inbound in =
      decode_message(body({.text = pb::Text{}, .card = pb::Card{.sid = "s", .nickname = repeat("昵", 70)}}));
  EXPECT_EQ(in.card->nickname, repeat("昵", 64));
}

// A failed check removes link_auth alone and the message is still decoded. Even exp = 2^63 ends
// this way, unlike ts or the media sizes, which make decode_message fail.
TEST(DecodeMessage, ChecksTheLinkAuthorisationOfA1to1Link) {
  const pb::LinkAuth good{.gen_token = kToken, .exp = 1, .callback = "https://x.example", .ext = "e"};
  struct Case {
    const char* what;
    std::function<void(pb::Message&)> change;
    bool kept;
  };
  const Case cases[] = {
      {"as sent", [](pb::Message&) {}, true},
      {"empty callback", [](pb::Message& m) { m.link_auth->callback.clear(); }, true},
      {"bare scheme", [](pb::Message& m) { m.link_auth->callback = "https://"; }, true},
      {"callback and ext of 2048 bytes",
       [](pb::Message& m) {
         m.link_auth->callback = "https://" + std::string(2040, 'c');
         m.link_auth->ext = std::string(2048, 'e');
       },
       true},
      {"31-byte token", [](pb::Message& m) { m.link_auth->gen_token.pop_back(); }, false},
      {"33-byte token", [](pb::Message& m) { m.link_auth->gen_token.push_back(0); }, false},
      {"exp 0", [](pb::Message& m) { m.link_auth->exp = 0; }, false},
      {"exp negative as signed", [](pb::Message& m) { m.link_auth->exp = kTwoTo63; }, false},
      {"plain HTTP", [](pb::Message& m) { m.link_auth->callback = "http://x.example"; }, false},
      {"upper-case scheme", [](pb::Message& m) { m.link_auth->callback = "HTTPS://x.example"; }, false},
      {"too short for the scheme", [](pb::Message& m) { m.link_auth->callback = "https:/"; }, false},
      {"callback of 2049 bytes",
       [](pb::Message& m) { m.link_auth->callback = "https://" + std::string(2041, 'c'); }, false},
      {"ext of 2049 bytes", [](pb::Message& m) { m.link_auth->ext = std::string(2049, 'e'); }, false},
      {"not a link", [](pb::Message& m) { m.text->link = false; }, false},
      {"a group link", [](pb::Message& m) { m.gid = {1}; }, false},
  };
  for (const auto& c : cases) {
    pb::Message m{.text = pb::Text{.content = "https://l", .link = true}, .link_auth = good};
    c.change(m);
    const Inbound in = decode_message(body(m));
    ASSERT_EQ(in.link_auth.has_value(), c.kept) << c.what;
    if (in.link_auth) {
      EXPECT_EQ(in.link_auth->token, kToken);
      EXPECT_EQ(in.link_auth->exp, 1);
    }
  }
}

// The limits are those of encode_reaction, 1 to 64 bytes for the target and 1 to 32 for the emoji,
// but the outcome differs: the builder fails, whereas decoding yields op "unknown".
TEST(DecodeMessage, DropsAReactionOutOfBounds) {
  struct Case {
    std::string target;
    std::string emoji;
    bool kept;
  };
  const Case cases[] = {
      {"t", std::string(32, 'e'), true},
      {std::string(64, 't'), "e", true},
      {"t", std::string(33, 'e'), false},
      {"t", std::string(40, 'e'), false},
      {std::string(65, 't'), "e", false},
      {"", "e", false},
      {"t", "", false},
  };
  for (const auto& c : cases) {
    const Inbound in =
        decode_message(body({.reaction = pb::Reaction{.target_id = c.target, .emoji = c.emoji}}));
    EXPECT_EQ(in.op, c.kept ? "reaction" : "unknown") << c.target.size() << "/" << c.emoji.size();
    // Neither half of a bad pair is kept, so a valid target beside an oversized emoji is cleared
    // too.
    if (!c.kept) {
      EXPECT_TRUE(in.target_id.empty());
      EXPECT_TRUE(in.emoji.empty());
    }
  }
}

TEST(DecodeMessage, EditWithoutText) {
  // The new text is an optional record inside the edit. Without it the edit is kept and text reads
  // as empty; mentions inside that record are not passed on.
  const Inbound in = decode_message(body({.edit = pb::Edit{.target_id = "t"}}));
  EXPECT_EQ(in.op, "edit");
  EXPECT_EQ(in.target_id, "t");
  EXPECT_EQ(in.text, "");
  EXPECT_TRUE(decode_message(body({.edit = pb::Edit{.text = pb::Text{.mentions = {"a"}}}})).mentions.empty());
}

TEST(DecodeMessage, SystemMessages) {
  const auto system = [](std::string kind, Bytes payload) {
    return body({.system = pb::System{.kind = std::move(kind), .payload = std::move(payload)}});
  };
  const Inbound empty_kind = decode_message(system("", {1}));
  // op is taken from the kind, so an empty kind leaves nothing to report: the message becomes
  // "unknown" and its payload is dropped.
  EXPECT_EQ(empty_kind.op, "unknown");
  EXPECT_TRUE(empty_kind.payload.empty());
  const Inbound nudge = decode_message(system("nudge", {}));
  EXPECT_EQ(nudge.op, "nudge");
  EXPECT_TRUE(nudge.payload.empty());
  const Inbound keybook = decode_message(system("keybook", {0xFF}));  // not decoded here
  EXPECT_EQ(keybook.keybook, Bytes{0xFF});
  EXPECT_EQ(keybook.payload, Bytes{0xFF});
  // fk_update is not one of the introduction kinds, so its payload is not parsed as one and the
  // call goes through.
  EXPECT_FALSE(decode_message(system("fk_update", {1})).intro);
}

// A missing record or a time out of range makes the whole message fail. dk_cert is looked for
// before fk, so with both missing the text names dk_cert. The ranges are checked in the order dk
// created, fk created, fk expires, pinned by rows that hold two bad times.
TEST(DecodeMessage, ChecksTheIntroductionInOrder) {
  const pb::DkCert dk{.dk_pub = {1}, .created = 5, .sig = {2}};
  const pb::Fk fk{.pub = {3}, .created = 6, .expires = 7, .sig = {4}};
  const auto intro_message = [](const pb::FriendIntro& fi) {
    return body(
        {.system = pb::System{.kind = "friend_accept", .payload = messaging::encode_friend_intro_pb(fi)}});
  };
  struct Case {
    const char* what;
    Bytes message;
    const char* failure;
  };
  const Case cases[] = {
      {"malformed payload", body({.system = pb::System{.kind = "friend_req", .payload = {0x0a, 0x05}}}),
       "好友介绍格式错误"},
      {"no fk", intro_message({.dk_cert = dk}), "好友介绍缺少 fk"},
      {"neither", intro_message({}), "好友介绍缺少 dk_cert"},
      {"dk created",
       intro_message({.dk_cert = pb::DkCert{.created = kTwoTo63}, .fk = pb::Fk{.created = kTwoTo63}}),
       "dk created 超出范围"},
      {"fk created", intro_message({.dk_cert = dk, .fk = pb::Fk{.created = kTwoTo63, .expires = kTwoTo63}}),
       "fk created 超出范围"},
      {"fk expires", intro_message({.dk_cert = dk, .fk = pb::Fk{.expires = kTwoTo63}}),
       "fk expires 超出范围"},
      {"largest times", intro_message({.dk_cert = pb::DkCert{.created = kTwoTo63 - 1}, .fk = pb::Fk{}}),
       "(no error)"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of([&] { decode_message(c.message); }), c.failure) << c.what;

  // An avatar of 65 bytes reads as empty and the introduction is kept, while the 64-byte
  // avatar_ver passes. The distinct one-byte keys and signatures show which field each value lands
  // in.
  const Inbound in = decode_message(intro_message({.ns = "default",
                                                   .dk_cert = dk,
                                                   .fk = fk,
                                                   .avatar = std::string(65, 'a'),
                                                   .avatar_ver = std::string(64, 'v')}));
  const Intro expected{.ns = "default",
                       .dk_pub = {1},
                       .dk_created = 5,
                       .dk_sig = {2},
                       .fk_pub = {3},
                       .fk_created = 6,
                       .fk_expires = 7,
                       .fk_sig = {4},
                       .avatar = "",
                       .avatar_ver = std::string(64, 'v')};
  EXPECT_EQ(in.intro, expected);
}

TEST(GroupLinkAuth, FindsTheMembersOwnToken) {
  const Bytes first(32, 1), second(32, 2);
  // The link builder is given no gid here, and group_link_auth gives no answer for a link without
  // one, so with_gid has to wrap the result.
  const Bytes link = with_gid(
      {.inner = encode_group_link({.id = "m1",
                                   .from = "S1",
                                   .ts = 1000,
                                   .url = "https://g",
                                   .auth = {.token = kToken, .exp = 99, .callback = "https://cb", .ext = "e"},
                                   .sids = {"A", "B", "C"},
                                   .tokens = {first, second}}),
       .gid = {0x67}});
  // exp, callback and ext are shared by the group, while the token is the member's own. kToken,
  // given to the builder as auth.token, does not come back.
  EXPECT_EQ(group_link_auth(link, "B"),
            (LinkAuthInfo{.token = second, .exp = 99, .callback = "https://cb", .ext = "e"}));
  EXPECT_EQ(group_link_auth(link, "A")->token, first);
  EXPECT_FALSE(group_link_auth(link, "C"));  // no token paired with it
  EXPECT_FALSE(group_link_auth(link, "b"));
  EXPECT_FALSE(decode_message(link).link_auth);  // a group member reads its token only here

  // Written by hand to hold what the built link above lacks: a 31-byte token for A and two entries
  // for B. The first entry of a SID wins, so B gets second and the later one is not looked at.
  const pb::LinkAuth members{.exp = 1, .members = {{"A", Bytes(31, 1)}, {"B", second}, {"B", first}}};
  const auto group_link = [&](pb::Message m) {
    if (!m.link_auth) m.link_auth = members;
    return body(m);
  };
  const pb::Text link_text{.content = "l", .link = true};
  struct Case {
    const char* what;
    Bytes message;
    std::string sid;
    std::optional<Bytes> token;
  };
  // An answer needs a gid, a text with the link flag, and a 32-byte token for the SID. The row
  // named "expired" brings its own link_auth with exp left at 0, and that is what leaves it
  // without an answer.
  const Case cases[] = {
      {"first entry of a SID", group_link({.gid = {1}, .text = link_text}), "B", second},
      {"member token of 31 bytes", group_link({.gid = {1}, .text = link_text}), "A", std::nullopt},
      {"1:1 link", group_link({.text = link_text}), "B", std::nullopt},
      {"not a link", group_link({.gid = {1}, .text = pb::Text{.content = "l"}}), "B", std::nullopt},
      {"no text", group_link({.gid = {1}}), "B", std::nullopt},
      {"expired",
       group_link({.gid = {1}, .text = link_text, .link_auth = pb::LinkAuth{.members = {{"B", second}}}}),
       "B", std::nullopt},
      {"not a message", *hex_decode("ff"), "B", std::nullopt},
      {"random bytes", *hex_decode("5a05ffffffffff"), "B", std::nullopt},
  };
  for (const auto& c : cases) {
    // Bytes that do not parse give an empty result here and no failure, unlike in decode_message,
    // so the call is not wrapped in failure_of.
    const auto auth = group_link_auth(c.message, c.sid);
    ASSERT_EQ(auth.has_value(), c.token.has_value()) << c.what;
    if (auth) {
      EXPECT_EQ(auth->token, *c.token) << c.what;
    }
  }
}

}  // namespace
}  // namespace velaro::api
