/*
 * Checks how messages and their media, location, card, link and call parts turn into JSON and
 * back. Golden texts fix the format: fields are written through the Json and through the direct
 * text writer, and the golden is read and written again. Further tests cover which bad values are
 * ignored and which are refused with JsonError, and that a record's key role is the same whether
 * it is told from the Json, the text or the message. Goldens are compared in compact form, so
 * their layout here is free.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "json_support.h"
#include "models/message_json.h"
#include "models/message_records.h"

namespace velaro::app::models {
namespace VELARO_FILE_SCOPE {

using std::chrono::milliseconds;
using testing::compact;
using testing::filled;
using testing::parsed;

// The goldens hold this time as the literal 1700000000000, so a change here has to be made in them
// too.
const Time kMessagesAt = timeFromMilliseconds(1'700'000'000'000);

// Has to match imageJson below field by field; the two are the two sides of one golden.
MediaInfo image() {
  return {.kind = "image",
          .url = "https://blob/1",
          .file_key = filled(32, 0x11),
          .ct_sha256 = filled(32, 0x22),
          .ct_size = 1024,
          .name = "a.jpg",
          .mime = "image/jpeg",
          .size = 1000,
          .width = 640,
          .height = 480,
          .thumb = QByteArray("thumb"),
          .expires = 1'700'086'400,
          .caption = "看",
          .sticker = true};
}

// The 32-byte key and hash become 43 base64 characters each, without the closing "=". durationMs
// is present although image() never sets it, so a zero duration is still written.
constexpr const char* imageJson = R"({
  "kind": "image", "url": "https://blob/1",
  "fileKey": "ERERERERERERERERERERERERERERERERERERERERERE",
  "ctSha256": "IiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiI",
  "ctSize": 1024, "name": "a.jpg", "mime": "image/jpeg", "size": 1000, "width": 640, "height": 480,
  "durationMs": 0, "thumb": "dGh1bWI", "expires": 1700086400, "caption": "看", "sticker": true})";

// The image golden is joined in at run time, which is why a case holds its golden as a std::string
// and not as a plain literal.
std::string withMedia(const char* before, const char* after) {
  return std::string(before) + imageJson + after;
}

TEST(MessageJson, EveryKindOfMessageHasItsGoldenText) {
  struct Case {
    const char* name;
    Message::Fields fields;
    std::string golden;
  };
  // Only id, out and at stand in every golden, out even when false. Other keys appear only when
  // their field is set: the image has no "text" and the plain text no "system". Inside a call the
  // rule differs, as its "out" is written as false.
  const Case cases[] = {
      {"plain text", {.id = "m1", .out = true, .at = kMessagesAt, .text = "hi"},
       R"({"id":"m1","out":true,"at":1700000000000,"text":"hi"})"},
      {"image", {.id = "m2", .at = kMessagesAt, .media = image()},
       withMedia(R"({"id":"m2","out":false,"at":1700000000000,"media":)", "}")},
      {"location",
       {.id = "m3", .out = true, .at = kMessagesAt, .location = LocationInfo{.lat = 31, .lng = 121.5, .accuracy = 10,
                                                                     .name = "外滩", .addr = "上海"}},
       R"({"id":"m3","out":true,"at":1700000000000,
           "loc":{"lat":31.0,"lng":121.5,"acc":10.0,"name":"外滩","addr":"上海"}})"},
      {"card",
       {.id = "m4", .out = true, .at = kMessagesAt,
        .card = CardInfo{.sid = "S1", .username = "amy", .invite = "inv", .avatar = "a3", .nickname = "艾米"}},
       R"({"id":"m4","out":true,"at":1700000000000,
           "card":{"sid":"S1","u":"amy","invite":"inv","avatar":"a3","n":"艾米"}})"},
      {"link with its grant",
       {.id = "m5", .at = kMessagesAt, .text = "https://example.com/x", .link = true,
        .linkAuth = LinkAuthInfo{.token = QByteArray::fromHex("01"), .exp = 5, .callback = "https://cb",
                                 .ext = "e"}},
       R"({"id":"m5","out":false,"at":1700000000000,"text":"https://example.com/x","link":true,
           "linkAuth":{"gen":"AQ","exp":5,"cb":"https://cb","ext":"e"}})"},
      {"call line", {.id = "m6", .out = true, .at = kMessagesAt, .call = CallNote{.video = true, .status = CallNoteStatus::talked,
                                                                          .ms = 61'000}},
       R"({"id":"m6","out":true,"at":1700000000000,
           "call":{"out":false,"video":true,"status":"talked","ms":61000}})"},
      {"PIN-sealed burn after reading",
       {.id = "m7", .at = kMessagesAt, .burnTtl = 30, .openedAt = kMessagesAt + milliseconds(1'500), .burned = BurnEnd::viewed,
        .receiptPending = true, .sealed = QByteArray("sealed-pin"), .pinHint = "生日", .pinFails = 2},
       R"({"id":"m7","out":false,"at":1700000000000,"burnTtl":30,"openedAt":1700000001500,"burned":"viewed",
           "receiptPending":true,"sealed":"c2VhbGVkLXBpbg","pinHint":"生日","pinFails":2})"},
      {"edited group reply",
       {.id = "m8", .at = kMessagesAt, .text = "改过", .editTs = 1'700'000'005'000, .editOp = "op1", .from = "S2",
        .mentions = {"S1", "S3"}, .notice = "n1", .reply = "m1", .stt = "转写", .tr = "edited"},
       R"({"id":"m8","out":false,"at":1700000000000,"text":"改过","editTs":1700000005000,"editOp":"op1",
           "from":"S2","mentions":["S1","S3"],"notice":"n1","reply":"m1","stt":"转写","tr":"edited"})"},
      {"recalled system line", {.id = "m9", .at = kMessagesAt, .system = true, .recalled = true},
       R"({"id":"m9","out":false,"at":1700000000000,"system":true,"recalled":true})"},
  };
  // Each case names itself on failure, since all three checks run in one loop.
  for (const Case& c : cases) {
    EXPECT_EQ(messageToJson(Message(c.fields)).dump(), compact(c.golden)) << c.name;
    // A log line's text, written without the Json.
    EXPECT_EQ(messageJsonText(Message(c.fields)).toStdString(), compact(c.golden)) << c.name;
    // Catches a key that is written but not read: it would be lost on the way through the message
    // and be missing from the second text.
    testing::expectRereads(c.golden, messageFromJson, messageToJson);
  }
}

TEST(MessageJson, LenientKeysNeverFail) {
  // Left without its closing brace, so that each case can add keys; an extra therefore starts with
  // a comma, and the brace is added when the text is parsed.
  const std::string base = R"({"id":"m","out":true,"at":1)";
  struct Case {
    const char* extra;
    std::function<bool(const Message&)> holds;
  };
  // A wrong type or an unknown word in these optional keys reads as if the key were absent, so one
  // odd value does not cost the whole message. An unknown call status such as "ringing" drops the
  // whole call, while a known one without "ms" is kept with a length of 0.
  const Case cases[] = {
      {R"(,"burned":"viewed")", [](const Message& m) { return m.burned() == BurnEnd::viewed; }},
      {R"(,"burned":"gone")", [](const Message& m) { return !m.burned(); }},
      {R"(,"burned":3)", [](const Message& m) { return !m.burned(); }},
      {R"(,"notice":102)", [](const Message& m) { return m.notice().isEmpty(); }},
      {R"(,"notice":"abc")", [](const Message& m) { return m.notice() == u"abc"; }},
      {R"(,"call":"x")", [](const Message& m) { return !m.call(); }},
      {R"(,"call":{"status":"ringing"})", [](const Message& m) { return !m.call(); }},
      {R"(,"call":{"status":"missed"})",
       [](const Message& m) { return m.call() && m.call()->status == CallNoteStatus::missed && m.call()->ms == 0; }},
  };
  for (const Case& c : cases) {
    const Message read = messageFromJson(parsed(base + c.extra + "}"));
    EXPECT_TRUE(c.holds(read)) << c.extra;
  }
}

TEST(MessageJson, RefusedMessagesAndRecords) {
  // These values are refused instead of ignored: a missing time, a number for a bool, a time too
  // far from zero on either side, a fraction for a whole number. The sealed text "A" cannot be
  // decoded, as one base64 character carries 6 bits, less than a byte. A call with a known status
  // is strict about "ms", although an unknown status above only drops the call.
  const char* refused[] = {
      R"({"id":"m","out":true})",
      R"({"id":"m","out":1,"at":1})",
      R"({"id":"m","out":true,"at":8640000000000001})",
      R"({"id":"m","out":true,"at":-8640000000000001})",
      R"({"id":"m","out":true,"at":1,"burnTtl":1.5})",
      R"({"id":"m","out":true,"at":1,"sealed":"A"})",
      R"({"id":"m","out":true,"at":1,"call":{"status":"missed","ms":"long"}})",
      R"({"id":"m","out":true,"at":1,"loc":{"lat":"31","lng":1}})",
  };
  for (const char* json : refused) EXPECT_THROW(messageFromJson(parsed(json)), JsonError) << json;
}

// Every append tells its record's key role from the JSON at hand; it must
// agree with what reading the record's text finds.
TEST(MessageJson, AKeyRoleFromTheJsonAtHandIsThatOfItsText) {
  const std::string base = R"({"id":"m","out":true,"at":1)";
  // The value decides, not the presence of the key: burnTtl 5 makes a key message and burnTtl 0 a
  // plain one. A notice of 102 is read as empty and so counts as plain too.
  const struct {
    const char* extra;
    KeyRole role;
  } cases[] = {
      {"", KeyRole::plain},
      {R"(,"notice":"abc")", KeyRole::notice},
      {R"(,"notice":"")", KeyRole::plain},
      {R"(,"notice":102)", KeyRole::plain},
      {R"(,"burnTtl":5)", KeyRole::key},
      {R"(,"burnTtl":0)", KeyRole::plain},
      {R"(,"receiptPending":true)", KeyRole::key},
      {R"(,"receiptPending":false)", KeyRole::plain},
      // Only a top-level key makes a key message.
      {R"(,"text":"notice","x":{"notice":"abc","burnTtl":5})", KeyRole::plain},
      {R"(,"noticed":"abc","burn":5,"r":true)", KeyRole::plain},
      // A record that is not a message counts as plain.
      {R"(,"burnTtl":1.5)", KeyRole::plain},
  };
  for (const auto& c : cases) {
    const Json json = parsed(base + c.extra + "}");
    // The text is made from the same Json, so both overloads below judge the same record.
    const QByteArray text = jsonBytes(json);
    EXPECT_EQ(keyRoleOf(json, text), c.role) << c.extra;
    EXPECT_EQ(keyRoleOf(text), c.role) << c.extra;
    // And from the message itself, which an append of a message is handed.
    try {
      EXPECT_EQ(keyRoleOf(messageFromJson(json)), c.role) << c.extra;
    } catch (const JsonError&) {
      // A record that cannot be read, such as the one with burnTtl 1.5, has no message to ask. Its
      // row must then expect plain, so a row that expects another role cannot pass by throwing.
      EXPECT_EQ(c.role, KeyRole::plain) << c.extra;
    }
  }
}

// Every text key of a message, through the writer that skips the Json, with
// texts that need escaping or are not ASCII.
TEST(MessageJson, ALogLineIsTheTextOfTheMessagesJson) {
  // The empty text checks that both writers leave out the same keys. 0xdc00 is half of a surrogate
  // pair and has no UTF-8 form of its own, so both must replace it alike. The last text puts its
  // first non-ASCII character behind a long plain run.
  const QString texts[] = {"", "plain", "quote \" back \\ tab\t \x01 end", "看过 😀", QString(QChar(0xdc00)) + "x",
                           QString(40, u'x') + "é"};
  for (const QString& text : texts) {
    // The caption lies inside the nested media object, so the direct writer's handling of nested
    // texts is covered as well.
    MediaInfo media = image();
    media.caption = text;
    const Message message({.id = text, .out = true, .at = kMessagesAt, .text = text, .media = media,
                           .pinHint = text, .editTs = 1, .editOp = text, .from = text, .mentions = {text, text},
                           .notice = text, .reply = text, .stt = text, .tr = text});
    // This proves only that the two writers agree; what they should write is fixed by the goldens
    // above.
    EXPECT_EQ(messageJsonText(message), jsonBytes(messageToJson(message))) << text.toStdString();
  }
  // A default message covers the other extreme, with no optional field set.
  EXPECT_EQ(messageJsonText(Message()), jsonBytes(messageToJson(Message())));
}

TEST(MessageJson, EditOpGoesWithEditTs) {
  // An editTs of 0 means not edited, so the editOp is left out although it is set.
  EXPECT_EQ(messageToJson(Message({.id = "m", .at = kMessagesAt, .editTs = 0, .editOp = "op"})).dump(),
            compact(R"({"id":"m","out":false,"at":1700000000000})"));
  // Once editTs is set, editOp is written even when empty, so the two keys appear together or not
  // at all.
  EXPECT_EQ(messageToJson(Message({.id = "m", .at = kMessagesAt, .editTs = 5})).dump(),
            compact(R"({"id":"m","out":false,"at":1700000000000,"editTs":5,"editOp":""})"));
}

TEST(MessageJson, MediaReadsCaptionAndStickerLeniently) {
  Json media = parsed(imageJson);
  media.erase("caption");
  // A text in place of a bool reads as false, and a false sticker is not written back.
  media["sticker"] = "yes";
  const MediaInfo read = mediaInfoFromJson(media);
  EXPECT_TRUE(read.caption.isEmpty());
  EXPECT_FALSE(read.sticker);
  EXPECT_FALSE(mediaInfoToJson(read).contains("sticker"));
  // A null caption reads the same as a missing one.
  media["caption"] = nullptr;
  EXPECT_TRUE(mediaInfoFromJson(media).caption.isEmpty());
  // Unlike the caption, the thumbnail is required. The null caption and the odd sticker still in
  // this Json were accepted above, so the error can only come from the missing thumb.
  media.erase("thumb");
  EXPECT_THROW(mediaInfoFromJson(media), JsonError);
  // An empty thumbnail is written as empty text.
  EXPECT_EQ(mediaInfoToJson(MediaInfo{})["thumb"], "");
}

TEST(MessageJson, LocationWritesRealsAndAnAccuracyAboveZeroOnly) {
  // Whole numbers are accepted for the coordinates but come back as reals, 31 as 31.0, because the
  // fields are doubles.
  const LocationInfo fromIntegers = locationFromJson(parsed(R"({"lat":31,"lng":-4})"));
  EXPECT_EQ(fromIntegers.lat, 31.0);
  EXPECT_EQ(fromIntegers.lng, -4.0);
  EXPECT_EQ(fromIntegers.accuracy, 0.0);
  EXPECT_EQ(locationToJson(fromIntegers).dump(), R"({"lat":31.0,"lng":-4.0})");
  // NaN is neither above nor below zero, so the writer has to ask whether the accuracy is above
  // zero; asking whether it is zero or less would let NaN through, and nlohmann's dump would write
  // it as null.
  for (double accuracy : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(locationToJson(LocationInfo{.accuracy = accuracy}).contains("acc")) << accuracy;
  }
}

}  // namespace
}  // namespace velaro::app::models
