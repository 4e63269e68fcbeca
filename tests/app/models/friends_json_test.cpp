/*
 * Holds the stored JSON of friends, key records, friend requests and link presets to fixed texts.
 * A value built by hand or read from a golden text is written out and its dump compared with the
 * compacted golden, so key order, names and the leaving out of default fields all count. Reading
 * is checked on the same texts and on shortened ones: an optional key that is absent takes a
 * default, while a missing required key or a wrong type ends in JsonError. Friends have a second
 * writer, friendJsonText, which has to agree with friendToJson.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "json_support.h"
#include "models/friends_json.h"
#include "models/key_records_json.h"
#include "models/requests_json.h"

namespace velaro::app::models {
namespace VELARO_FILE_SCOPE {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::compact;
using testing::filled;
using testing::parsed;
using testing::secretFilled;

// Base64 without padding: 32 bytes are 256 bits, which need 43 characters of 6 bits and no
// trailing "=".
constexpr const char* k11 = "ERERERERERERERERERERERERERERERERERERERERERE";
constexpr const char* k22 = "IiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiI";

// Has to stay in step with goldenFriend(), field by field and in this key order. The avatar
// fields, demo, muted, nickname and recalledEarly appear because they are set here; a friend with
// their defaults is written without them.
constexpr const char* friendGolden = R"({
  "sid": "S1", "demo": true, "note": "同事", "avatar": "a1", "peerAvatar": "a2", "peerAvatarAt": -5,
  "peerAvatarVer": "v1", "muted": true, "username": "amy", "nickname": "艾米",
  "verified": true, "connected": false, "reapplied": true, "reapplyNote": "再加一次", "relayMissing": true,
  "lastRefresh": 1700000000,
  "peerIk": "MzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzM",
  "peerDkPub": "VVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVU", "peerDkCreated": 1690000000,
  "peerFkPub": "d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3c", "peerFkCreated": 1699000000,
  "peerFkExpires": 1701000000, "peerFkPrev": null, "peerFkPrevExpires": 0,
  "myFk": {"seed": "iIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIg",
           "pub": "mZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZk", "created": 1699000000, "expires": 1701000000,
           "sig": "RERERERERERERERERERERERERERERERERERERERERERERERERERERERERERERERERERERERERERERERERERERA"},
  "myFkPrev": null, "myFkNext": null,
  "ownMk": {"k1": "ERERERERERERERERERERERERERERERERERERERERERE"},
  "ownBooks": [{"seq": 3, "created": 1699500000, "expires": 1702000000, "keyIds": ["k1", "k2"]}],
  "keybookRequestedAt": 1699600000,
  "peerBooks": [{"seq": 7, "expires": 1702000000,
                 "pubs": ["IiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiI", "AQ"], "next": 1}],
  "peerKeybookSeq": 7, "recalledEarly": {"m1": 1700604800}})";

// Built without the reader, so a mistake that friendFromJson and friendToJson share still breaks
// the comparison with the golden text. A field added to the JSON needs a value both here and in
// friendGolden.
Friend goldenFriend() {
  Friend contact("S1", {.demo = true, .note = "同事", .verified = true});
  contact.avatar = "a1";
  contact.peerAvatar = "a2";
  // A negative number checks that the sign survives both writing and reading.
  contact.peerAvatarAt = -5;
  contact.peerAvatarVer = "v1";
  contact.muted = true;
  contact.username = "amy";
  contact.nickname = "艾米";
  contact.connected = false;
  contact.reapplied = true;
  contact.reapplyNote = "再加一次";
  contact.relayMissing = true;
  contact.lastRefresh = 1'700'000'000;
  contact.peerIk = filled(32, 0x33);
  contact.peerDkPub = filled(32, 0x55);
  contact.peerDkCreated = 1'690'000'000;
  contact.peerFkPub = filled(32, 0x77);
  contact.peerFkCreated = 1'699'000'000;
  contact.peerFkExpires = 1'701'000'000;
  contact.myFk = FkKeys{.seed = secretFilled(32, 0x88),
                        .pub = filled(32, 0x99),
                        .created = 1'699'000'000,
                        .expires = 1'701'000'000,
                        .sig = filled(64, 0x44)};
  contact.ownMk.insertOrAssign("k1", secretFilled(32, 0x11));
  // k2 is listed although ownMk holds just k1: a book keeps the ids of keys that are gone, and the
  // text has to keep them too.
  contact.ownBooks = {{.seq = 3, .created = 1'699'500'000, .expires = 1'702'000'000, .keyIds = {"k1", "k2"}}};
  contact.keybookRequestedAt = 1'699'600'000;
  // The pubs are 32 bytes and one byte long, so the JSON layer carries either length as it is.
  // With next at 1 the first pub is taken and the second is still to be used.
  contact.peerBooks = {{.seq = 7, .expires = 1'702'000'000, .pubs = {filled(32, 0x22), QByteArray("\x01")}, .next = 1}};
  contact.peerKeybookSeq = 7;
  contact.recalledEarly.insertOrAssign("m1", 1'700'604'800);
  return contact;
}

TEST(FriendJson, AFriendWithKeybooksHasItsGoldenText) {
  const Friend contact = goldenFriend();
  EXPECT_EQ(friendToJson(contact).dump(), compact(friendGolden));
  EXPECT_EQ(friendToJson(contact).dump(), friendToJson(contact).dump());  // the row diff compares texts
  EXPECT_EQ(friendJsonText(contact).toStdString(), compact(friendGolden));
  testing::expectRereads(friendGolden, friendFromJson, friendToJson);
  const Friend read = friendFromJson(parsed(friendGolden));
  // Reading must leave the flag down. takePeerMk and resetBooks raise it, and a friend just loaded
  // has no such change behind it.
  EXPECT_FALSE(read.changed);
  EXPECT_EQ(read.myFk->seed, contact.myFk->seed);
  EXPECT_EQ(read.ownMk.find("k1")->view(), filled(32, 0x11));
}

TEST(FriendJson, AFriendOfOnlyASidTakesTheDefaults) {
  const Friend read = friendFromJson(parsed(R"({"sid":"S1"})"));
  // An absent connected reads as true, unlike the other flags checked here, which read as false.
  EXPECT_TRUE(read.connected);
  EXPECT_FALSE(read.verified || read.muted || read.demo || read.myFk || read.peerIk);
  EXPECT_TRUE(read.ownBooks.isEmpty() && read.peerBooks.isEmpty() && read.note.isEmpty());
  // Writing fills in what the input left out: absent keys and byte fields become null, times 0,
  // maps and lists empty. Text stored with fewer keys therefore grows once it is written again.
  EXPECT_EQ(friendToJson(read).dump(), compact(R"({
      "sid":"S1","note":"","username":"","verified":false,"connected":true,"reapplied":false,"reapplyNote":"",
      "relayMissing":false,"lastRefresh":0,"peerIk":null,"peerDkPub":null,"peerDkCreated":0,"peerFkPub":null,
      "peerFkCreated":0,"peerFkExpires":0,"peerFkPrev":null,"peerFkPrevExpires":0,"myFk":null,"myFkPrev":null,
      "myFkNext":null,"ownMk":{},"ownBooks":[],"keybookRequestedAt":0,"peerBooks":[],"peerKeybookSeq":0})"));
}

// The row's text is written without the Json; it must be the Json's text
// byte for byte, or every friend would be rewritten after an update.
TEST(FriendJson, TheRowTextIsTheTextOfItsJson) {
  Friend bare("S2");
  Friend books = goldenFriend();
  // Covers a quote, a backslash and a control character, which JSON has to escape, and an emoji,
  // which is two UTF-16 units in the QString but four bytes in UTF-8.
  books.note = QString::fromUtf8("a \"quote\", a \\ and a \x01 in 😊");
  books.ownMk.insertOrAssign(QString::fromUtf8("ключ"), secretFilled(32, 0x12));
  // One byte and 32 bytes leave remainders of 1 and 2 when divided by 3, so base64 ends once with
  // two characters and once with three.
  books.ownMk.insertOrAssign("k3", secretFilled(1, 0x00));
  books.ownBooks.append({.seq = 4, .created = 1, .expires = 2, .keyIds = {}});
  books.peerBooks.append({.seq = 8, .expires = 3, .pubs = {}, .next = 0});
  // An engaged optional with no bytes is not the same state as std::nullopt, which is written as
  // null. Both writers have to treat it alike.
  books.peerFkPrev = QByteArray();
  books.myFkNext = FkKeys{.seed = secretFilled(32, 0x66), .pub = filled(32, 0x67), .created = 1, .expires = 2,
                          .sig = filled(64, 0x68)};
  // With no entries the recalledEarly key has to vanish from the text, so the last comma and brace
  // fall in another place than in the golden friend.
  books.recalledEarly.clear();
  Friend emptyBooks("S3");
  // Two default books next to each other call for a comma between them while their own keyIds
  // lists stay empty.
  emptyBooks.ownBooks = {{}, {}};
  emptyBooks.peerBooks = {{}};
  emptyBooks.ownMk.insertOrAssign("", SecretBytes());
  for (const Friend* contact : {&bare, &books, &emptyBooks}) {
    EXPECT_EQ(friendJsonText(*contact), jsonBytes(friendToJson(*contact))) << contact->sid.toStdString();
    // Equal texts could still be unreadable, so the text is parsed again and the keys counted:
    // books must come back with three, k1, ключ and k3.
    EXPECT_EQ(friendFromJson(*parseJson(friendJsonText(*contact))).ownMk.size(), contact->ownMk.size());
  }
}

TEST(FriendJson, OptionalBytesAndKeybooks) {
  EXPECT_FALSE(friendFromJson(parsed(R"({"sid":"S1","peerIk":null})")).peerIk);
  EXPECT_EQ(friendFromJson(parsed(R"({"sid":"S1","peerIk":"AQ"})")).peerIk, QByteArray("\x01"));
  // Optional means absent or null. A value of the wrong type is an error and does not fall back to
  // the default.
  EXPECT_THROW(friendFromJson(parsed(R"({"sid":"S1","peerIk":5})")), JsonError);
  EXPECT_THROW(friendFromJson(parsed(R"({"sid":"S1","demo":"yes"})")), JsonError);

  EXPECT_THROW(ownKeybookFromJson(parsed(R"({"seq":1,"created":2,"expires":3})")), JsonError);
  // The ids go into an ordered set, so a, b, a is read as a, b, with the first position kept.
  EXPECT_EQ(ownKeybookFromJson(parsed(R"({"seq":1,"created":2,"expires":3,"keyIds":["a","b","a"]})")).keyIds,
            (OrderedSet<QString>{"a", "b"}));
  EXPECT_THROW(peerKeybookFromJson(parsed(R"({"seq":1,"expires":3,"next":0})")), JsonError);
}

TEST(KeyRecordJson, EveryKeyIsRequired) {
  const Json pair = parsed(std::string(R"({"seed":")") + k11 + R"(","pub":")" + k22 +
                           R"(","created":1,"expires":2,"sig":"AQ"})");
  // The result of fkKeysFromJson goes straight into ekKeysToJson, so both kinds of key pair have
  // to keep the same five keys in the same order.
  EXPECT_EQ(ekKeysToJson(fkKeysFromJson(pair)).dump(), pair.dump());
  EXPECT_EQ(ekKeysToJson(ekKeysFromJson(pair)).dump(), pair.dump());
  for (const char* name : {"seed", "pub", "created", "expires", "sig"}) {
    Json missing = pair;
    missing.erase(name);
    EXPECT_THROW(fkKeysFromJson(missing), JsonError) << name;
  }

  const Json device = parsed(std::string(R"({"dkSeed":")") + k11 + R"(","dkPub":"AQ","dkCreated":1,"dkSig":"AQ",
      "ekSeed":")" + k22 + R"(","ekPub":"AQ","ekCreated":2,"ekExpires":3,"ekSig":"AQ"})");
  const DeviceKeys keys = deviceKeysFromJson(device);
  // The two seeds differ, k11 for dkSeed and k22 for ekSeed, so a reader that mixed them up would
  // fail here.
  EXPECT_EQ(keys.ek_seed.view(), filled(32, 0x22));
  EXPECT_EQ(deviceKeysToJson(keys).dump(), device.dump());
  // Runs over the record's own keys, so a key added to the text above is tested as required too.
  // The erasing is done on a copy, as it would disturb the iteration over device.
  for (const auto& [name, value] : device.items()) {
    Json missing = device;
    missing.erase(name);
    EXPECT_THROW(deviceKeysFromJson(missing), JsonError) << name;
  }
}

// dkPub has two bytes where the other byte fields have one, which lets the test below tell it from
// its neighbours.
constexpr const char* introJson = R"({"ns":"im","sid":"S2","ik":"AQ","dkPub":"AQE","dkCreated":1,"dkSig":"AQ",
    "fkPub":"AQ","fkCreated":2,"fkExpires":3,"fkSig":"AQ","invite":"tok","reqId":"r1","greeting":"你好",
    "username":"bob","avatar":"a9","avatarVer":"v9"})";

TEST(RequestJson, ReceivedRequestsAndIntroductions) {
  // reqId, greeting and username stand both in the introduction and in the request around it, and
  // each place is written for itself.
  const std::string golden = std::string(R"({"sid":"S2","at":1700000000000,"intro":)") + introJson +
                             R"(,"reqId":"r1","greeting":"你好","username":"bob"})";
  const FriendRequest request = friendRequestFromJson(parsed(golden));
  EXPECT_EQ(request.at, timeFromMilliseconds(1'700'000'000'000));
  EXPECT_EQ(request.intro->dk_pub, QByteArray::fromHex("0101"));
  EXPECT_EQ(friendRequestToJson(request).dump(), compact(golden));

  const FriendRequest bare = friendRequestFromJson(parsed(R"({"sid":"S2","at":5,"reqId":null,"greeting":null})"));
  EXPECT_FALSE(bare.reqId);
  EXPECT_TRUE(bare.greeting.isEmpty());
  // Null and absent are not kept apart for texts: greeting came in as null and username not at
  // all, and both go out as "". A missing reqId stays null.
  EXPECT_EQ(friendRequestToJson(bare).dump(),
            R"({"sid":"S2","at":5,"intro":null,"reqId":null,"greeting":"","username":""})");
  EXPECT_THROW(friendRequestFromJson(parsed(R"({"sid":"S2"})")), JsonError);

  Json intro = parsed(introJson);
  intro.erase("avatar");
  intro.erase("avatarVer");
  EXPECT_TRUE(introFromJson(intro).avatar.isEmpty());
  EXPECT_FALSE(introToJson(introFromJson(intro)).contains("avatar"));
  // Inside an introduction reqId is required, although the request around it may carry null.
  intro.erase("reqId");
  EXPECT_THROW(introFromJson(intro), JsonError);
}

TEST(RequestJson, PendingRequests) {
  // Lies well after the sentAt of the golden text, so a time taken from the text cannot be
  // mistaken for the fallback to now.
  const Time now = timeFromSeconds(1'800'000'000);
  const std::string golden = std::string(R"({"peerSid":"S3","myFk":{"seed":")") + k11 + R"(","pub":"AQ",
      "created":1,"expires":2,"sig":"AQ"},"reqId":"r2","peerIk":"AQ","peerDkPub":"AQE","verified":true,
      "note":"表哥","greeting":"是我","renew":true,"peerName":"Cousin","sentAt":1700000000000,
      "ownMk":{"k1":")" + k22 + R"("},"ownBooks":[{"seq":1,"created":2,"expires":3,"keyIds":["k1"]}]})";
  const PendingRequest request = pendingFromJson(parsed(golden), now);
  EXPECT_EQ(request.sentAt, timeFromMilliseconds(1'700'000'000'000));
  // A week is 7 × 86,400 = 604,800 seconds, and the request has expired as soon as that second is
  // reached.
  EXPECT_TRUE(request.expiredAt(1'700'000'000 + 604'800));
  EXPECT_EQ(pendingToJson(request).dump(), compact(golden));

  const char* minimal = R"({"peerSid":"S3","myFk":{"seed":"AQ","pub":"AQ","created":1,"expires":2,"sig":"AQ"},
      "reqId":"r2","peerIk":"AQ","peerDkPub":"AQ"})";
  const PendingRequest restarted = pendingFromJson(parsed(minimal), now);
  EXPECT_EQ(restarted.sentAt, now);  // its week starts again
  EXPECT_FALSE(restarted.peerName);
  // Empty ownMk and ownBooks are left out, whereas a missing peerName is written as null. The
  // sentAt taken from now is stored, so the next reading does not move it again.
  EXPECT_EQ(pendingToJson(restarted).dump(), compact(R"({"peerSid":"S3",
      "myFk":{"seed":"AQ","pub":"AQ","created":1,"expires":2,"sig":"AQ"},"reqId":"r2","peerIk":"AQ","peerDkPub":"AQ",
      "verified":false,"note":"","greeting":"","renew":false,"peerName":null,"sentAt":1800000000000})"));

  Json withoutFk = parsed(minimal);
  withoutFk.erase("myFk");
  EXPECT_THROW(pendingFromJson(withoutFk, now), JsonError);
}

TEST(RequestJson, LinkPresets) {
  // The half second is there to show where precision is lost: the JSON stores whole seconds, while
  // draft() passes on the full 90.5.
  const LinkPreset preset{.url = "https://a.example",
                          .rootToken = "root",
                          .lifetime = seconds(90) + milliseconds(500),
                          .callback = "https://cb",
                          .ext = "x"};
  const char* golden = R"({"url":"https://a.example","rootToken":"root","lifetime":90,"callback":"https://cb",
                           "ext":"x"})";
  EXPECT_EQ(linkPresetToJson(preset).dump(), compact(golden));
  EXPECT_EQ(linkPresetFromJson(parsed(golden)).lifetime, seconds(90));
  EXPECT_EQ(preset.draft(), (LinkAuthDraft{.root = "root", .life = preset.lifetime, .cb = "https://cb", .ext = "x"}));
  EXPECT_EQ((QSet<LinkPreset>{preset, linkPresetFromJson(linkPresetToJson(preset))}.size()), 2);  // 90.5 s != 90 s
  // Collapsing to one element takes both an equal hash and operator==, so the two have to agree on
  // a copy.
  EXPECT_EQ((QSet<LinkPreset>{preset, LinkPreset(preset)}.size()), 1);

  // 1,900 ms is written as 1, cut off and not rounded. A lifetime alone does not count as auth,
  // hence no draft.
  const LinkPreset plain{.url = "https://a.example", .lifetime = milliseconds(1'900)};
  EXPECT_EQ(linkPresetToJson(plain).dump(), R"({"url":"https://a.example","lifetime":1})");
  EXPECT_FALSE(plain.hasAuth());
  EXPECT_FALSE(plain.draft());
  // A zero lifetime is left out, as are the empty texts, so a preset may shrink to its url, the
  // one key that reading insists on.
  EXPECT_EQ(linkPresetToJson(LinkPreset{.url = "u"}).dump(), R"({"url":"u"})");
  EXPECT_EQ(linkPresetFromJson(parsed(R"({"url":"u","rootToken":null})")), LinkPreset{.url = "u"});
  EXPECT_THROW(linkPresetFromJson(parsed(R"({"rootToken":"r"})")), JsonError);
}

}  // namespace
}  // namespace velaro::app::models
