/*
 * Checks the pieces a sent message is built from: time-ordered ids, the envelope's JSON form, the
 * creation times put on bundles and the clipping of text. Envelopes are written with envelopeJson
 * and read back with readEnvelope, which has to accept what the writer produces and answer a
 * malformed field with BadEnvelope. The tests are independent of each other and need no fixture.
 */
#include "services/messaging/envelope.h"

#include <gtest/gtest.h>

#include "services/messaging/bundle_json.h"
#include "services/messaging/send_path.h"
#include "runtime/uuid_v7.h"

namespace velaro::app::messaging {
namespace VELARO_FILE_SCOPE {

TEST(MessageIds, HaveTheVersionVariantAndSortByTime) {
  const QString first = uuidV7(1'750'000'000'000);
  const QString later = uuidV7(1'750'000'000'001);
  EXPECT_EQ(first.size(), 36);
  // Character 14 is the version digit and 19 the variant, which must be 8, 9, a or b.
  EXPECT_EQ(first[14], u'7');
  EXPECT_TRUE(QStringLiteral("89ab").contains(first[19]));
  EXPECT_LT(first, later);
  EXPECT_TRUE(isUuidV7Text(first));
  // The last three are well formed but for one thing each: version 6, variant c, upper case.
  for (const QString bad : {"", "../../etc/passwd", "01a27a2c-fb8b-69f6-8f81-4c9da3ae7c1c",
                            "01a27a2c-fb8b-79f6-cf81-4c9da3ae7c1c", "01A27A2C-FB8B-79F6-8F81-4C9DA3AE7C1C"}) {
    EXPECT_FALSE(isUuidV7Text(bad)) << bad.toStdString();
  }
}

TEST(Envelope, WritesItsKeysInOrderAndOnlyAGivenPushKind) {
  Envelope envelope{.id = uuidV7(1'750'000'000'000), .ts = 7,
                    .sealed = {.key_id = "k", .eph = "e", .nonce = "n", .ct = "c"}};
  // The sealed fields are raw bytes, written as base64url without padding: "k" becomes "aw".
  EXPECT_EQ(envelopeJson(envelope).dump(),
            R"({"id":")" + envelope.id.toStdString() + R"(","ts":7,"key_id":"aw","eph":"ZQ","nonce":"bg","ct":"Yw"})");
  envelope.push = PushKind::voice;
  EXPECT_EQ(envelopeJson(envelope)["push"], "voice");

  Json item = envelopeJson(envelope);
  // A key the envelope does not know, as frames carry for routing, must not upset the reader.
  item["to"] = "sid";
  // As the socket parses the frame, too.
  for (const Envelope& read : {readEnvelope(item), readEnvelope(nlohmann::json::parse(item.dump()))}) {
    EXPECT_EQ(read.id, envelope.id);
    EXPECT_EQ(read.ts, 7);
    EXPECT_EQ(read.sealed, envelope.sealed);
    EXPECT_EQ(read.keyIdText, "aw");
  }
}

TEST(Envelope, RefusesMalformedItems) {
  const Json good = envelopeJson({.id = uuidV7(1'750'000'000'000), .ts = 7,
                                  .sealed = {.key_id = "k", .eph = "e", .nonce = "n", .ct = "c"}});
  const auto with = [&](const char* key, Json value) {
    Json item = good;
    item[key] = std::move(value);
    return item;
  };
  Json withoutKeyId = good;
  withoutKeyId.erase("key_id");
  // A single base64 character such as "a" holds six bits, too few for one byte.
  for (const Json& bad : {with("id", "not-an-id"), with("id", 5), with("ts", "7"), with("ts", 7.5),
                          with("ct", "a"), with("eph", "!!"), with("nonce", nullptr), withoutKeyId}) {
    EXPECT_THROW(readEnvelope(bad), BadEnvelope) << bad.dump();
    EXPECT_THROW(readEnvelope(nlohmann::json::parse(bad.dump())), BadEnvelope) << bad.dump();
  }
}

TEST(Bundles, FloorAndCreatedTimes) {
  Json bundle = Json::parse(R"({"dk_cert":{"created":1000},"ek":{"created":900}})");
  // One above the later of the two times: 1000 and 900 give 1001.
  EXPECT_EQ(createdFloor(bundle), 1001);
  EXPECT_EQ(createdFloor(std::nullopt), 0);
  // A floor at or beyond the current time is not followed; the result never lies in the future.
  EXPECT_EQ(createdFor(5'000, 5'000), 5'000);
  EXPECT_EQ(createdFor(5'000, 9'000), 5'000);
  // Repeated because the result may differ from call to call within its range. With a near floor
  // that is the last 100 s, with none the last 43,200 s, or twelve hours.
  for (int i = 0; i < 50; ++i) {
    const auto near = createdFor(100'000, 100'000 - 100);
    EXPECT_GE(near, 100'000 - 100);
    EXPECT_LE(near, 100'000);
    const auto free = createdFor(100'000, 0);
    EXPECT_GE(free, 100'000 - 43'200);
  }
}

TEST(Texts, ClipCountsCodePoints) {
  const QString text = QString::fromUtf8("a😊b");
  // The emoji is two UTF-16 units but one code point, so a limit of 2 keeps it whole.
  EXPECT_EQ(clipCodePoints(text, 2), QString::fromUtf8("a😊"));
  EXPECT_EQ(clipCodePoints(text, 1), "a");
  EXPECT_EQ(clipCodePoints(QString(150, u'x'), 100).size(), 100);
}

}  // namespace
}  // namespace velaro::app::messaging
