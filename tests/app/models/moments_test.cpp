/*
 * Checks the JSON forms of moments, of the payloads that carry their content, keys, actions and
 * deletions, and of notices, friend feeds and contact copy jobs. Writers are compared with exact
 * texts, so key order and the leaving out of defaults are part of what is tested. Readers get
 * valid texts with single parts spoiled. Payload decoders answer bad input with an empty optional,
 * whereas reading a stored moment or pointer throws JsonError, and feeds and contact lists skip
 * the entries they cannot read.
 */
#include <gtest/gtest.h>

#include "json_support.h"
#include "models/contact_copy.h"
#include "models/message_json.h"
#include "models/moment_payloads.h"
#include "models/moments.h"

namespace velaro::app::models {
namespace VELARO_FILE_SCOPE {

using testing::compact;
using testing::filled;
using testing::parsed;

// The key and hash of the pointer below as they stand in JSON: 32 bytes give 43 characters without
// padding. They are written out, so the expected texts do not rest on base64Url. Change them
// together with the filled bytes of the pointer.
constexpr const char* k11 = "ERERERERERERERERERERERERERERERERERERERERERE";
constexpr const char* k22 = "IiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiI";

// Passes every check made on a pointer: 32 bytes in key and sha, and a size from 1 to 1'048'576.
// The tests spoil one of its fields at a time.
const MomentPointer pointer{.url = "https://blob/m", .key = filled(32, 0x11), .sha = filled(32, 0x22), .size = 2048};

// Built by the real writer, so an entry has the form that the encoder produces and can also serve
// in the expected text.
Json mediaOfKind(const char* kind) {
  return mediaInfoToJson(MediaInfo{.kind = kind, .url = "u", .name = "n", .mime = "m"});
}

// Assembled by hand instead of with encodeMomentContent, so that it can hold what the decoder has
// to refuse, such as ten entries or a wrong kind.
QByteArray content(std::string_view id, int media, const char* kind = "image", QString text = "看海") {
  Json payload{{"v", 1}, {"id", id}, {"ts", 1}, {"text", text.toStdString()}, {"media", Json::array()}};
  for (int i = 0; i < media; ++i) payload["media"].push_back(mediaOfKind(kind));
  return jsonBytes(payload);
}

TEST(MomentPayloads, ContentHoldsAtMostNineImagesOrVideos) {
  const QByteArray encoded = encodeMomentContent("m1", 5, "看海", {mediaInfoFromJson(mediaOfKind("image"))});
  // Both sides are dumped by the same writer, so spacing in the encoder's output does not matter
  // here, but the order of the keys does.
  EXPECT_EQ(parsed(encoded.toStdString()).dump(),
            Json({{"v", 1}, {"id", "m1"}, {"ts", 5}, {"text", "看海"}, {"media", {mediaOfKind("image")}}}).dump());
  const auto decoded = decodeMomentContent(encoded, "m1");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->text, "看海");
  EXPECT_EQ(decoded->media.size(), 1);

  // Nine entries are the most allowed, and images and videos are the kinds accepted: ten images
  // fail, and so does a single audio entry.
  EXPECT_TRUE(decodeMomentContent(content("m1", 9), "m1"));
  EXPECT_TRUE(decodeMomentContent(content("m1", 2, "video"), "m1"));
  EXPECT_FALSE(decodeMomentContent(content("m1", 10), "m1"));
  EXPECT_FALSE(decodeMomentContent(content("m1", 1, "audio"), "m1"));
  // The id inside must match the one asked for, so the content of one moment cannot be taken for
  // that of another.
  EXPECT_FALSE(decodeMomentContent(content("m2", 1), "m1"));
  // The byte 0xff never occurs in UTF-8, and further down 0xc3 opens a two-byte character that the
  // closing quote cuts short. Both payloads are refused, not repaired.
  EXPECT_FALSE(decodeMomentContent(QByteArray("\xff{}"), "m1"));
  EXPECT_FALSE(decodeMomentContent(QByteArray("{\"id\":\"m1\",\"text\":\"\xc3\"}"), "m1"));  // not UTF-8
  EXPECT_FALSE(decodeMomentContent(QByteArray("[1]"), "m1"));

  // Text that is too long is cut, not refused: 2,500 characters come back as the first 2,000, and
  // the payload still counts as valid.
  const auto cut = decodeMomentContent(content("m1", 9, "image", QString(2'500, u'字')), "m1");
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->text, QString(2'000, u'字'));
  // Only the id is required; a missing text or media list reads as empty.
  const auto bare = decodeMomentContent(R"({"id":"m1"})", "m1");
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->text.isEmpty() && bare->media.isEmpty());
}

TEST(MomentPayloads, KeyPayloadsCarryAValidPointer) {
  const QByteArray encoded = encodeMomentKey("m1", 1'700'000'000'000, pointer);
  EXPECT_EQ(encoded.toStdString(), compact(std::string(R"({"v":1,"id":"m1","ts":1700000000000,"url":"https://blob/m",
      "key":")") + k11 + R"(","sha":")" + k22 + R"(","size":2048})"));
  const auto decoded = decodeMomentKey(encoded);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->id, "m1");
  EXPECT_EQ(decoded->ts, 1'700'000'000'000);
  EXPECT_EQ(decoded->pointer.sha, pointer.sha);

  // Starts from the valid payload on each call and replaces one field, so a refusal can come only
  // from that field.
  const auto keyWith = [&](const char* name, Json value) {
    Json payload = parsed(encoded.toStdString());
    payload[name] = std::move(value);
    return decodeMomentKey(jsonBytes(payload));
  };
  // A key must have exactly 32 bytes, so one byte less and one byte more are both tried.
  EXPECT_FALSE(keyWith("key", base64Url(filled(31, 1))));
  EXPECT_FALSE(keyWith("key", base64Url(filled(33, 1))));
  EXPECT_FALSE(keyWith("size", 0));
  EXPECT_FALSE(keyWith("size", 1'048'577));
  // The upper limit is inclusive: 1'048'576 passes, one more fails, and so does zero.
  EXPECT_TRUE(keyWith("size", 1'048'576));
  EXPECT_FALSE(keyWith("ts", -1));
  // The last ts that is accepted; the next integer and any negative one are refused.
  EXPECT_TRUE(keyWith("ts", 8'640'000'000'000'000));
  EXPECT_FALSE(keyWith("ts", 8'640'000'000'000'001));
  // A bad id fails the whole payload. Unlike a long text, it is not cut, since a shortened id
  // would name something else.
  EXPECT_FALSE(keyWith("id", std::string(65, 'i')));
  EXPECT_FALSE(keyWith("id", ""));
}

TEST(MomentPayloads, Actions) {
  const QByteArray comment = encodeMomentAction("m1", "comment", 7, {.cid = "c1", .text = "好看", .re = "S2"});
  EXPECT_EQ(comment, R"({"v":1,"id":"m1","op":"comment","ts":7,"cid":"c1","text":"好看","re":"S2"})");
  const auto decoded = decodeMomentAction(comment);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->cid, "c1");
  EXPECT_EQ(decoded->re, "S2");
  EXPECT_EQ(decoded->text, "好看");
  // Unset optional fields are left out altogether, not written as empty strings.
  EXPECT_EQ(encodeMomentAction("m1", "like", 7), R"({"v":1,"id":"m1","op":"like","ts":7})");

  struct Case {
    const char* json;
    bool accepted;
  };
  // What is required depends on the op: a comment needs a cid and a text that is not blank, an
  // uncomment needs a cid, and like and unlike need neither. A field that is present is checked
  // all the same, so a like fails over an overlong cid or a text that is a number. The ts must be
  // a whole number within the same range as in key payloads.
  const Case cases[] = {
      {R"({"id":"m","op":"unlike","ts":1})", true},
      {R"({"id":"m","op":"uncomment","ts":1})", false},
      {R"({"id":"m","op":"uncomment","ts":1,"cid":"c"})", true},
      {R"({"id":"m","op":"comment","ts":1,"cid":"c","text":"   "})", false},
      {R"({"id":"m","op":"comment","ts":1,"text":"hi"})", false},
      {R"({"id":"m","op":"poke","ts":1})", false},
      {R"({"id":"m","op":"like","ts":-1})", false},
      {R"({"id":"m","op":"like","ts":8640000000000000})", true},
      {R"({"id":"m","op":"like","ts":8640000000000001})", false},
      {R"({"id":"m","op":"like","ts":1.5})", false},
      {R"({"id":"m","op":"like","ts":1,"cid":"ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc"})", false},
      {R"({"id":"m","op":"like","ts":1,"text":5})", false},
      {R"({"op":"like","ts":1})", false},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeMomentAction(c.json).has_value(), c.accepted) << c.json;

  QString emoji;
  // Each thumb with its skin tone takes four UTF-16 units, so the text is 600 characters but 2,400
  // units long.
  for (int i = 0; i < 600; ++i) emoji += QStringLiteral("👍🏽");  // two code points, one character
  const auto cut = decodeMomentAction(encodeMomentAction("m", "comment", 1, {.cid = "c", .text = emoji}));
  ASSERT_TRUE(cut);
  // The limit of 500 counts characters as a reader sees them, which leaves 500 times 4, or 2,000
  // units. A limit on units would keep just 125 thumbs, and one on code points 250. The text
  // passes through both encoder and decoder, so either may do the cutting.
  EXPECT_EQ(cut->text, emoji.left(500 * QStringLiteral("👍🏽").size()));
}

// Only the boolean true deletes. A false, the string "true" and a missing field all give no id, so
// a malformed payload cannot remove a moment.
TEST(MomentPayloads, Deletions) {
  EXPECT_EQ(encodeMomentDelete("m1"), R"({"v":1,"id":"m1","del":true})");
  EXPECT_EQ(decodeMomentDelete(encodeMomentDelete("m1")), "m1");
  EXPECT_FALSE(decodeMomentDelete(R"({"id":"m1","del":false})"));
  EXPECT_FALSE(decodeMomentDelete(R"({"id":"m1","del":"true"})"));
  EXPECT_FALSE(decodeMomentDelete(R"({"id":"m1"})"));
}

TEST(MomentJson, StoredMomentsAndPointers) {
  // Sets nearly every field, so the expected text shows the place of each in the output. The media
  // list stays empty and is therefore absent there.
  Moment moment{.id = "m1", .author = "S1", .at = timeFromMilliseconds(1'700'000'000'000), .pointer = pointer,
                .outgoing = true, .text = "看海", .fetched = true, .viewers = {"S2", "S3"}, .unsent = {"S3"},
                .isPublic = true, .feedPointer = pointer, .feedExpires = 1'700'600'000};
  moment.likes.insertOrAssign("S2", {.on = true, .ts = 5});
  moment.comments = {{.cid = "c1", .from = "S2", .peer = "S2", .text = "好", .at = timeFromMilliseconds(6),
                      .re = "S1"}};
  moment.removed.insert("c0");
  const std::string pointerJson = std::string(R"({"url":"https://blob/m","key":")") + k11 + R"(","sha":")" + k22 +
                                  R"(","size":2048})";
  const std::string golden = R"({"id":"m1","author":"S1","at":1700000000000,"pointer":)" + pointerJson +
                             R"(,"outgoing":true,"text":"看海","fetched":true,"viewers":["S2","S3"],"unsent":["S3"],
      "public":true,"feedPointer":)" + pointerJson + R"(,"feedExpires":1700600000,"likes":{"S2":{"on":true,"ts":5}},
      "comments":[{"cid":"c1","from":"S2","peer":"S2","text":"好","at":6,"re":"S1"}],"removed":["c0"]})";
  EXPECT_EQ(Moment::toJson(moment).dump(), compact(golden));
  testing::expectRereads(golden, Moment::fromJson, Moment::toJson);
  // S9 is not among the viewers, so it is the public flag that lets it see the moment.
  EXPECT_TRUE(moment.visibleTo("S9"));

  const std::string bare = R"({"id":"m2","author":"S1","at":1,"pointer":)" + pointerJson + "}";
  const Moment read = Moment::fromJson(parsed(bare));
  EXPECT_TRUE(read.media.isEmpty() && read.likes.isEmpty() && read.comments.isEmpty());
  // The stored text has neither viewers nor the public flag, and S2 is not the author, so nothing
  // grants a view.
  EXPECT_FALSE(read.visibleTo("S2"));
  // Defaults are not written, so reading a short record and storing it again does not make it
  // grow.
  EXPECT_EQ(Moment::toJson(read).dump(), compact(bare));

  Json badPointer = parsed(pointerJson);
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Json>>{
           {"size", 0}, {"size", 1'048'577}, {"sha", base64Url(filled(31, 2))}}) {
    // Parsed afresh in each round. Otherwise the zero size from the first round would remain, and
    // the later rows would throw because of it.
    badPointer = parsed(pointerJson);
    badPointer[name] = value;
    // Caught by hand and not with EXPECT_THROW, because the text and kind of the error are checked
    // too. ADD_FAILURE covers the case where nothing is thrown.
    try {
      MomentPointer::fromJson(badPointer);
      ADD_FAILURE() << name;
    } catch (const JsonError& error) {
      EXPECT_STREQ(error.what(), "bad moment pointer");
      EXPECT_EQ(error.kind(), JsonError::Kind::format);
    }
  }
  badPointer = parsed(pointerJson);
  badPointer["size"] = 1'048'576;
  EXPECT_EQ(MomentPointer::fromJson(badPointer).size, 1'048'576);
  // Stored moments are read strictly: a missing pointer throws, and so does a single like without
  // its ts. The feeds further down are more forgiving.
  EXPECT_THROW(Moment::fromJson(parsed(R"({"id":"m","author":"a","at":1})")), JsonError);
  EXPECT_THROW(Moment::fromJson(parsed(R"({"id":"m","author":"a","at":1,"pointer":)" + pointerJson +
                                       R"(,"likes":{"S":{"on":true}}})")),
               JsonError);

  const MomentNotice notice{.momentId = "m1", .momentAuthor = "S1", .from = "S2", .kind = "comment", .cid = "c1",
                            .text = "好", .at = timeFromMilliseconds(9), .unread = true};
  const char* noticeGolden = R"({"momentId":"m1","momentAuthor":"S1","from":"S2","kind":"comment","cid":"c1",
      "text":"好","at":9,"unread":true})";
  EXPECT_EQ(MomentNotice::toJson(notice).dump(), compact(noticeGolden));
  testing::expectRereads(noticeGolden, MomentNotice::fromJson, MomentNotice::toJson);
}

TEST(MomentJson, FeedsSkipWhatTheyCannotRead) {
  const std::string pointerJson = std::string(R"({"url":"u","key":")") + k11 + R"(","sha":")" + k22 +
                                  R"(","size":1})";
  const std::string moment = R"({"id":"m","author":"a","at":1,"pointer":)" + pointerJson + "}";
  const std::string note = R"({"id":"n","title":"标题","at":2,"p":)" + pointerJson + "}";
  // The first list has two good moments with a number and an incomplete object between them. The
  // second has one good note, one with an empty id and one with a negative time.
  const std::string feed = R"({"req":1,"upd":2,"m":[)" + moment + R"(,5,{"id":"x"},)" + moment + R"(],"n":[)" +
                           note + R"(,{"id":"","at":1,"p":)" + pointerJson + R"(},{"id":"n2","at":-1,"p":)" +
                           pointerJson + R"(}]})";
  const FriendFeed read = FriendFeed::fromJson(parsed(feed));
  // The same moment stands in the list twice and is counted twice: reading drops what is
  // unreadable, not duplicates.
  EXPECT_EQ(read.moments.size(), 2);
  EXPECT_EQ(read.notes.size(), 1);
  // Skipped entries are not kept aside, so they are gone once the feed is written back.
  EXPECT_EQ(FriendFeed::toJson(read).dump(),
            compact(R"({"req":1,"upd":2,"m":[)" + moment + "," + moment + R"(],"n":[)" + note + "]}"));
  // Unlike a moment, a feed writes its fields even when they are zero or empty.
  EXPECT_EQ(FriendFeed::toJson(FriendFeed{}).dump(), R"({"req":0,"upd":0,"m":[],"n":[]})");

  // The changes to this one note build up. A title of 201 characters is cut to 200 and a numeric
  // title reads as empty, but an overlong id makes the whole note unreadable.
  Json longTitle = parsed(note);
  longTitle["title"] = std::string(201, 't');
  EXPECT_EQ(FeedNote::fromJson(longTitle)->title, QString(200, u't'));
  longTitle["title"] = 5;
  EXPECT_TRUE(FeedNote::fromJson(longTitle)->title.isEmpty());
  longTitle["id"] = std::string(65, 'i');
  EXPECT_FALSE(FeedNote::fromJson(longTitle));
}

TEST(ContactCopy, JobsAndContacts) {
  // Skipped and failed stay at 0 here and are still written, while a contact leaves out the fields
  // it does not have.
  const ContactCopyJob job{.from = "S2", .name = "副号", .at = 5, .parts = 3, .got = {0, 1, 2},
                           .c = {{.s = "S5", .u = "eve"}, {.s = "S6", .n = "六"}}, .next = 1, .sent = 1, .done = true};
  const char* golden = R"({"from":"S2","name":"副号","at":5,"parts":3,"got":[0,1,2],
      "c":[{"s":"S5","u":"eve"},{"s":"S6","n":"六"}],"next":1,"sent":1,"skipped":0,"failed":0,"done":true})";
  EXPECT_EQ(ContactCopyJob::toJson(job).dump(), compact(golden));
  // ContactCopyJob::fromJson returns an optional, and the lambda unwraps it to give the job
  // itself. That holds only because the text is valid.
  testing::expectRereads(golden, [](const Json& json) { return *ContactCopyJob::fromJson(json); },
                         ContactCopyJob::toJson);
  EXPECT_TRUE(job.listComplete());
  // With zero parts the list is not complete, even though two parts were received. A comparison
  // that only asked for enough parts would get this wrong.
  EXPECT_FALSE((ContactCopyJob{.parts = 0, .got = {0, 1}}).listComplete());
  EXPECT_FALSE((ContactCopyJob{.parts = 3, .got = {0, 1}}).listComplete());

  // The lists are read entry by entry: "x" and 1.5 fall out of the received parts and leave 0 and
  // 2. Of the four contacts only the one with a non-empty s remains.
  const auto lenient = ContactCopyJob::fromJson(parsed(R"({"from":"S2","got":[0,2,"x",1.5],
      "c":[{"s":"S5"},5,{"s":""},{"u":"x"}]})"));
  ASSERT_TRUE(lenient);
  EXPECT_EQ(lenient->got, (OrderedSet<std::int64_t>{0, 2}));
  EXPECT_EQ(lenient->c.size(), 1);
  // A bad from or a text that is not an object gives no job, while a counter of the wrong type
  // throws. A caller has to be ready for both.
  EXPECT_FALSE(ContactCopyJob::fromJson(parsed(R"({"from":5})")));
  EXPECT_FALSE(ContactCopyJob::fromJson(parsed(R"([1])")));
  EXPECT_THROW(ContactCopyJob::fromJson(parsed(R"({"from":"S2","sent":"1"})")), JsonError);

  EXPECT_FALSE(CopyContact::fromJson(Json{{"s", std::string(65, 's')}}));
  // An overlong u is blanked, not cut, and does not cost the contact its place; 64 characters in n
  // are kept whole. An overlong s, as above, refuses the contact.
  const auto longName = CopyContact::fromJson(Json{{"s", "S"}, {"u", std::string(101, 'u')}, {"n", std::string(64, 'n')}});
  ASSERT_TRUE(longName);
  EXPECT_TRUE(longName->u.isEmpty());
  EXPECT_EQ(longName->n.size(), 64);
  EXPECT_FALSE(CopyContact::fromJson(Json("S")));
}

}  // namespace
}  // namespace velaro::app::models
