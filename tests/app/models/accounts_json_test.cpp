/*
 * Checks how accounts are written to JSON and read back: a master with its sub-accounts, the state
 * kept per sid, and the avatar images. A master built in code is paired with a reference text;
 * writing the master must give that text, and so must reading the text and writing it again.
 * Friends stand inline in a sub-account or are named by sid, and in the second form their rows
 * must be put back before reading. Smaller tests add pieces of JSON to a nearly empty sub-account,
 * to show which faults raise JsonError and which are tolerated.
 */
#include <gtest/gtest.h>

#include "json_support.h"
#include "models/accounts_json.h"
#include "models/friends_json.h"

namespace velaro::app::models {
namespace VELARO_FILE_SCOPE {

using testing::compact;
using testing::filled;
using testing::parsed;
using testing::secretFilled;

// Later than the times in the samples, so a field filled with the reading time can't be mistaken
// for a stored one. A pending request without sentAt takes this value.
const Time readAt = timeFromSeconds(1'800'000'000);
// The same moment as 1'700'000'000 seconds. The golden text has both units: a group invite's at is
// in seconds, a broadcast's at in milliseconds.
const Time kAccountsAt = timeFromMilliseconds(1'700'000'000'000);

// The state row of a master with two sub-accounts; the friends are in rows of
// their own and named by "friendSids".
constexpr const char* masterGolden = R"({
  "v": 1, "note": "工作", "messageSound": false, "otherAccountSound": true, "autoAcceptFriends": true,
  "subs": [
    {"sid": "S1", "uid": "u1", "username": "amy", "ikPub": "MzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzM",
     "note": "主号", "avatar": "a1", "nickname": "Amy", "closed": false, "lastMaintain": 1700000000,
     "keybookSeq": 4, "invites": {"tok1": 1700086400000}, "requestLog": {"S9": [1699990000, 1699995000]},
     "blocked": {"S8": "Spam"}, "profileUnsent": ["S7"], "referrals": {"S6": 1700600000},
     "copyInvites": {"ctok": 1700090000},
     "copyIn": {"from": "S2", "name": "副号", "at": 1700000000, "parts": 2, "got": [0],
                "c": [{"s": "S5", "u": "eve", "n": "伊芙"}], "next": 0, "sent": 0, "skipped": 0, "failed": 0},
     "referralInvites": {"rtok": "S6"}, "linkRootTokens": ["root2", "root1"],
     "linkTokenLifetimes": {"root1": 3600},
     "linkHistory": [{"url": "https://a.example", "rootToken": "root1", "lifetime": 3600}],
     "backups": [{"id": "b1", "sourceUid": "u2", "sourceSid": "S2", "sourceName": "bob", "sourceNote": "",
                  "key": "ERERERERERERERERERERERERERERERERERERERERERE", "updatedAt": 1700000000000,
                  "threads": [{"peer": "S5", "name": "eve", "note": "", "count": 3, "blobs": ["blob1"]}]}],
     "pending": [{"peerSid": "S4", "myFk": {"seed": "AQ", "pub": "AQ", "created": 1, "expires": 2, "sig": "AQ"},
                  "reqId": "r4", "peerIk": "AQ", "peerDkPub": "AQ", "verified": false, "note": "",
                  "greeting": "hi", "renew": false, "peerName": null, "sentAt": 1700000000000}],
     "requests": [{"sid": "S3", "at": 1700000000000, "intro": null, "reqId": null, "greeting": "你好",
                   "username": "cat"}],
     "recoveries": [],
     "friendSids": ["S7"],
     "broadcasts": [{"id": "n1", "at": 1700000000000, "sids": ["S7"], "readAt": 1700000001000}],
     "callLogs": [{"id": "c1", "peer": "S7", "out": true, "at": 1700000000000, "result": "talked", "ms": 5000}],
     "groups": [{"gid": "Z2lk", "joinEpoch": 1, "unread": 0, "hk": "ERERERERERERERERERERERERERERERERERERERERERE"}],
     "groupInvites": [{"id": "gi", "from": "S7", "name": "周末", "at": 1700000000}],
     "conversations": [
       {"peer": "S7", "unread": 3, "hk": "ERERERERERERERERERERERERERERERERERERERERERE",
        "prevHk": "IiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiI", "burnTtl": 30, "noticeUnread": {"n1": 2},
        "pins": {"m1": [true, 5, "p", "S1"]}, "pinsEarly": {"m2": [false, 6, "q", ""]},
        "reactions": {"m1": {"OK": {"S7": [true, 7, "r"]}}}, "editsEarly": {"m3": ["新", 8, "e"]}}]},
    {"sid": "S2", "uid": "u2", "username": "bob", "ikPub": "VVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVU",
     "note": "", "closed": true, "lastMaintain": 0, "keybookSeq": 1, "invites": {}, "requestLog": {},
     "blocked": {}, "backups": [], "pending": [], "requests": [], "recoveries": [], "friendSids": [],
     "conversations": []}],
  "sids": {
    "S1": {"device": {"dkSeed": "ERERERERERERERERERERERERERERERERERERERERERE", "dkPub": "AQ", "dkCreated": 1,
                      "dkSig": "AQ", "ekSeed": "IiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiI", "ekPub": "AQ",
                      "ekCreated": 2, "ekExpires": 3, "ekSig": "AQ"},
           "prevEk": {"seed": "AQ", "pub": "AQ", "created": 1, "expires": 2, "sig": "AQ"},
           "inUseElsewhere": true, "seen": ["i1", "i2"]},
    "S2": {"device": null, "prevEk": null, "inUseElsewhere": false, "seen": []}}})";

// The golden master's one friend as a row of its own. Apart from sid and username the values are
// those of a new Friend, so goldenMaster sets nothing else on it.
constexpr const char* friendRow = R"({"sid":"S7","note":"","username":"eve","verified":false,"connected":true,
    "reapplied":false,"reapplyNote":"","relayMissing":false,"lastRefresh":0,"peerIk":null,"peerDkPub":null,
    "peerDkCreated":0,"peerFkPub":null,"peerFkCreated":0,"peerFkExpires":0,"peerFkPrev":null,
    "peerFkPrevExpires":0,"myFk":null,"myFkPrev":null,"myFkNext":null,"ownMk":{},"ownBooks":[],
    "keybookRequestedAt":0,"peerBooks":[],"peerKeybookSeq":0})";

// A single byte 0x01 serves for each key and signature. It is written as AQ, base64 without
// padding, which keeps the golden text short.
FkKeys tinyFk() { return {.seed = SecretBytes::copyOf("\x01"), .pub = "\x01", .created = 1, .expires = 2, .sig = "\x01"}; }

// Builds the object that masterGolden describes, so a change to one needs the same change in the
// other. It also sets what the text must not contain: the master's secret, amy's seed, an error on
// S1, and a group and a conversation without a log key.
std::unique_ptr<MasterAccount> goldenMaster() {
  auto master = std::make_unique<MasterAccount>("m1", secretFilled(32, 0x99), "工作");
  master->messageSound = false;
  master->otherAccountSound = true;
  master->autoAcceptFriends = true;

  // The sub-account refers back to its master. The master lives on the heap, so its address stays
  // the same when the unique_ptr is returned.
  auto amy = std::make_shared<SubAccount>(
      SubAccountKeys{.sid = "S1", .uid = "u1", .username = "amy", .ik_pub = filled(32, 0x33),
                     .ik_seed = secretFilled(32, 0x44)},
      *master, "主号");
  amy->avatar = "a1";
  amy->nickname = "Amy";
  amy->lastMaintain = 1'700'000'000;
  amy->keybookSeq = 4;
  amy->invites.insertOrAssign("tok1", timeFromMilliseconds(1'700'086'400'000));
  amy->requestLog.insertOrAssign("S9", {1'699'990'000, 1'699'995'000});
  amy->blocked.insertOrAssign("S8", "Spam");
  amy->profileUnsent.insert("S7");
  amy->referrals.insertOrAssign("S6", 1'700'600'000);
  amy->copyInvites.insertOrAssign("ctok", 1'700'090'000);
  amy->copyIn = ContactCopyJob{
      .from = "S2", .name = "副号", .at = 1'700'000'000, .parts = 2, .got = {0}, .c = {{.s = "S5", .u = "eve", .n = "伊芙"}}};
  amy->referralInvites.insertOrAssign("rtok", "S6");
  amy->linkRootTokens = {"root2", "root1"};
  amy->linkTokenLifetimes.insertOrAssign("root1", 3'600);
  amy->linkHistory = {{.url = "https://a.example", .rootToken = "root1", .lifetime = std::chrono::seconds(3'600)}};
  ChatBackup backup{.id = "b1", .sourceUid = "u2", .sourceSid = "S2", .sourceName = "bob",
                    .key = secretFilled(32, 0x11), .updatedAt = kAccountsAt};
  backup.threads = {{.peer = "S5", .name = "eve", .count = 3, .blobs = {"blob1"}}};
  amy->backups.push_back(std::move(backup));
  // The map is keyed by the peer's sid, which the request holds as well. The text has a plain
  // list, and the reader takes the key from peerSid again.
  amy->pending.insertOrAssign(
      "S4", PendingRequest{.peerSid = "S4", .myFk = tinyFk(), .reqId = "r4", .peerIk = "\x01", .peerDkPub = "\x01",
                           .greeting = "hi", .sentAt = kAccountsAt});
  amy->requests = {{.sid = "S3", .at = kAccountsAt, .greeting = "你好", .username = "cat"}};
  // One Friend object serves the friend list and both conversations; the test asks for the same
  // sharing after reading.
  auto eve = std::make_shared<Friend>("S7");
  eve->username = "eve";
  amy->friends = {eve};
  amy->broadcasts = {{.id = "n1", .at = kAccountsAt, .sids = {"S7"}, .readAt = timeFromMilliseconds(1'700'000'001'000)}};
  amy->callLogs = {{.id = "c1", .peer = "S7", .out = true, .at = kAccountsAt, .result = CallResult::talked, .ms = 5'000}};
  auto logged = std::make_shared<Group>("Z2lk", 1, QByteArray("mls"));
  logged->hk = secretFilled(32, 0x11);
  amy->groups = {logged, std::make_shared<Group>("dW5sb2dnZWQ", 1, QByteArray())};  // without a log key
  amy->groupInvites = {{.id = "gi", .from = "S7", .name = "周末", .at = 1'700'000'000}};
  auto chat = std::make_shared<Conversation>(eve);
  chat->unread = 3;
  chat->hk = secretFilled(32, 0x11);
  chat->prevHk = secretFilled(32, 0x22);
  chat->burnTtl = 30;
  chat->noticeUnread.insertOrAssign("n1", 2);
  // A pin is written as [on, ts, op, by], here true, 5, p, S1. Entries of pinsEarly have the same
  // form; m2 has no by and ends in an empty string.
  chat->applyPin("m1", {.on = true, .ts = 5, .op = "p", .by = "S1"});
  chat->pinsEarly.insertOrAssign("m2", {.on = false, .ts = 6, .op = "q"});
  // Nested by message, reaction and sid: this one is found under m1, OK, S7 as true, 7, r.
  chat->applyReaction("m1", "OK", "S7", {.on = true, .ts = 7, .op = "r"});
  chat->editsEarly.insertOrAssign("m3", {.text = "新", .ts = 8, .op = "e"});
  amy->conversations = {chat, std::make_shared<Conversation>(eve)};  // the second has no log key
  master->subs.append(amy);

  auto bob = std::make_shared<SubAccount>(
      SubAccountKeys{.sid = "S2", .uid = "u2", .username = "bob", .ik_pub = filled(32, 0x55)}, *master);
  bob->closed = true;
  master->subs.append(bob);

  SidState& s1 = master->sidState("S1");
  s1.device = DeviceKeys{.dk_seed = secretFilled(32, 0x11), .dk_pub = "\x01", .dk_created = 1, .dk_sig = "\x01",
                         .ek_seed = secretFilled(32, 0x22), .ek_pub = "\x01", .ek_created = 2, .ek_expires = 3,
                         .ek_sig = "\x01"};
  s1.prevEk = EkKeys{.seed = SecretBytes::copyOf("\x01"), .pub = "\x01", .created = 1, .expires = 2, .sig = "\x01"};
  s1.inUseElsewhere = true;
  s1.markSeen("i1");
  s1.markSeen("i2");
  s1.relayError = "not persisted";
  // Called for its effect: asking for a sid that has no state yet creates an empty one, which the
  // text shows for S2 with null keys and nothing seen.
  master->sidState("S2");
  return master;
}

// What the local store hands the reader: the state row with the friend rows
// put back under "friends".
Json withFriendRows(Json state, const char* row) {
  // A sub-account that names friends gets the one row given, however many sids it lists, and the
  // others get an empty list. That fits the golden state, where amy has S7 alone and bob has
  // nobody.
  for (Json& sub : state["subs"]) {
    Json friends = Json::array();
    if (!sub["friendSids"].empty()) friends.push_back(parsed(row));
    sub["friends"] = std::move(friends);
  }
  return state;
}

TEST(MasterJson, AMasterWithTwoSubAccountsHasItsGoldenText) {
  const auto master = goldenMaster();
  // Texts are compared, so the order of the keys counts as well as the values.
  EXPECT_EQ(masterToJson(*master).dump(), compact(masterGolden));

  // A field that the reader drops or alters makes the text written next differ. The id and the
  // secret are passed in beside the JSON, which has neither.
  const auto read = masterFromJson(withFriendRows(parsed(masterGolden), friendRow), "m1", secretFilled(32, 0x99), readAt);
  EXPECT_EQ(masterToJson(*read).dump(), compact(masterGolden));
  EXPECT_EQ(read->id, "m1");
  ASSERT_EQ(read->subs.size(), 2);
  const SubAccount& amy = *read->subs.first();
  EXPECT_EQ(&amy.master(), read.get());
  EXPECT_TRUE(amy.keys.ik_seed.isEmpty());  // the sub seed is never stored
  EXPECT_EQ(amy.conversations.first()->peer, amy.friends.first());  // bound to the friend itself
  EXPECT_FALSE(read->sids.find("S1")->relayError);
  EXPECT_EQ(amy.invites.find("tok1")->time_since_epoch(), std::chrono::milliseconds(1'700'086'400'000));

  // The export form carries the friends inline.
  const Json exported = subAccountToJson(*master->subs.first());
  EXPECT_FALSE(exported.contains("friendSids"));
  EXPECT_EQ(exported["friends"].dump(), "[" + compact(friendRow) + "]");
  const auto reimported = subAccountFromJson(exported, *master, readAt);
  EXPECT_EQ(subAccountToJson(*reimported).dump(), exported.dump());
}

TEST(MasterJson, SwitchesAreReadLeniently) {
  struct Case {
    const char* json;
    bool messageSound, otherAccountSound;
  };
  // A switch takes a stored value only if it is a JSON boolean. A string, the number 1 and null
  // leave the default, which is on for messageSound and off for otherAccountSound.
  const Case cases[] = {
      {"{}", true, false},
      {R"({"messageSound":"no","otherAccountSound":1})", true, false},
      {R"({"messageSound":false,"otherAccountSound":true})", false, true},
      {R"({"messageSound":null})", true, false},
  };
  for (const Case& c : cases) {
    const auto master = masterFromJson(parsed(c.json), "m", SecretBytes(), readAt);
    EXPECT_EQ(master->messageSound, c.messageSound) << c.json;
    EXPECT_EQ(master->otherAccountSound, c.otherAccountSound) << c.json;
    EXPECT_TRUE(master->sentSound && master->messageVibrate && master->callRingtone) << c.json;
    EXPECT_FALSE(master->autoAcceptFriends) << c.json;
    EXPECT_TRUE(master->subs.isEmpty() && master->sids.isEmpty()) << c.json;
  }
  const auto plain = masterFromJson(parsed("{}"), "m", SecretBytes(), readAt);
  // Switches at their defaults are left out, so an untouched master has just four keys.
  EXPECT_EQ(masterToJson(*plain).dump(), R"({"v":1,"note":"","subs":[],"sids":{}})");
  // A note or a sid state of the wrong type is not replaced by a default; it refuses the whole
  // master.
  EXPECT_THROW(masterFromJson(parsed(R"({"note":5})"), "m", SecretBytes(), readAt), JsonError);
  EXPECT_THROW(masterFromJson(parsed(R"({"sids":{"S":5}})"), "m", SecretBytes(), readAt), JsonError);
}

TEST(SidStateJson, TheSeenSetIsBoundWhileReading) {
  // The limit itself and five over it. The oldest entries give way: of 10'005, those numbered 0 to
  // 4 are dropped, so the set begins at 5 and still holds the last, 10004.
  for (int count : {10'000, 10'005}) {
    Json seen = Json::array();
    for (int i = 0; i < count; ++i) seen.push_back(std::to_string(i));
    const SidState state = sidStateFromJson(Json{{"seen", seen}});
    EXPECT_EQ(state.seen.size(), 10'000) << count;
    EXPECT_EQ(*state.seen.begin(), QString::number(count - 10'000)) << count;
    EXPECT_TRUE(state.isSeen(QString::number(count - 1))) << count;
  }
  // A repeated entry keeps its first place: a, b, a becomes a, b.
  const SidState repeated = sidStateFromJson(parsed(R"({"seen":["a","b","a"]})"));
  EXPECT_EQ(sidStateToJson(repeated).dump(), R"({"device":null,"prevEk":null,"inUseElsewhere":false,"seen":["a","b"]})");
  EXPECT_THROW(sidStateFromJson(parsed(R"({"seen":["a",1]})")), JsonError);
}

constexpr const char* minimalSub = R"({"sid":"S","uid":"u","username":"n","ikPub":"AQ"})";

Json subWith(std::string_view extra) {
  std::string text = minimalSub;
  // The extra text goes in just before the closing brace, so it has to begin with a comma, and the
  // result must still be one valid object.
  text.insert(text.size() - 1, extra);
  return parsed(text);
}

TEST(SubAccountJson, DefaultsOfAnAlmostEmptySubAccount) {
  MasterAccount master("m", SecretBytes());
  const auto sub = subAccountFromJson(parsed(minimalSub), master, readAt);
  EXPECT_EQ(sub->keybookSeq, 1);
  EXPECT_EQ(sub->lastMaintain, 0);
  EXPECT_FALSE(sub->closed);
  EXPECT_EQ(sub->ikPub(), QByteArray("\x01"));
  EXPECT_TRUE(master.subs.isEmpty());  // the caller adds it
  // With false the friends are named in friendSids, as in the state row, and not written inline.
  // Keys such as avatar and groups don't appear while they have nothing to hold.
  EXPECT_EQ(subAccountToJson(*sub, false).dump(), compact(R"({"sid":"S","uid":"u","username":"n","ikPub":"AQ",
      "note":"","closed":false,"lastMaintain":0,"keybookSeq":1,"invites":{},"requestLog":{},"blocked":{},
      "backups":[],"pending":[],"requests":[],"recoveries":[],"friendSids":[],"conversations":[]})"));
}

TEST(SubAccountJson, ConversationsNeedTheirFriendAndALogKey) {
  MasterAccount master("m", SecretBytes());
  const char* conversation = R"(,"conversations":[{"peer":"S7","unread":1,"hk":"AQ"}])";
  // Read straight from the state row, without the friend rows: no friends, so no conversations.
  EXPECT_TRUE(subAccountFromJson(subWith(std::string(R"(,"friendSids":["S7"])") + conversation), master, readAt)
                  ->conversations.isEmpty());
  const auto withFriend = subAccountFromJson(
      subWith(std::string(R"(,"friends":[{"sid":"S7"}])") + conversation), master, readAt);
  EXPECT_EQ(withFriend->conversations.size(), 1);
  // A conversation whose friend is unknown is dropped quietly, but one whose friend is there and
  // whose hk is missing refuses the sub-account.
  EXPECT_THROW(subAccountFromJson(subWith(R"(,"friends":[{"sid":"S7"}],"conversations":[{"peer":"S7"}])"), master,
                                  readAt),
               JsonError);
}

TEST(SubAccountJson, RefusedAndLenientParts) {
  MasterAccount master("m", SecretBytes());
  // The faults in order: a time out of range, null for a list, an early edit with two values in
  // place of three, a pin with two, a list where reactions are kept by sid, a number for a pending
  // request, and a backup that lacks several of its keys.
  const char* refused[] = {
      R"(,"invites":{"t":8640000000000001})",
      R"(,"requestLog":{"S":null})",
      R"(,"friends":[{"sid":"S7"}],"conversations":[{"peer":"S7","hk":"AQ","editsEarly":{"m":["t",1]}}])",
      R"(,"friends":[{"sid":"S7"}],"conversations":[{"peer":"S7","hk":"AQ","pins":{"m":[true,1]}}])",
      R"(,"friends":[{"sid":"S7"}],"conversations":[{"peer":"S7","hk":"AQ","reactions":{"m":{"OK":[]}}}])",
      R"(,"pending":[5])",
      R"(,"backups":[{"id":"b","sourceUid":"u","sourceSid":"s","updatedAt":1}])",
  };
  for (const char* extra : refused) EXPECT_THROW(subAccountFromJson(subWith(extra), master, readAt), JsonError) << extra;

  // Two values were refused above and three are accepted: the fourth, by, may be missing and reads
  // as empty.
  const auto pins = subAccountFromJson(
      subWith(R"(,"friends":[{"sid":"S7"}],"conversations":[{"peer":"S7","hk":"AQ","pins":{"m":[true,1,"op"]}}])"),
      master, readAt);
  EXPECT_TRUE(pins->conversations.first()->pins.find("m")->by.isEmpty());

  const char* pendingRequest = R"({"peerSid":"S4","myFk":{"seed":"AQ","pub":"AQ","created":1,"expires":2,"sig":"AQ"},
      "reqId":"%1","peerIk":"AQ","peerDkPub":"AQ"})";
  // Both requests name the same peer and so share one map key; the later replaces the earlier.
  const auto twice = subAccountFromJson(
      subWith((",\"pending\":[" + QString(pendingRequest).arg("first") + "," + QString(pendingRequest).arg("second") + "]")
                  .toStdString()),
      master, readAt);
  ASSERT_EQ(twice->pending.size(), 1);
  EXPECT_EQ(twice->pending.find("S4")->reqId, "second");
  EXPECT_EQ(twice->pending.find("S4")->sentAt, readAt);

  // A copy job of the wrong shape is left out and the rest of the sub-account is still read,
  // unlike the refused pieces above.
  const auto unknownCopy = subAccountFromJson(subWith(R"(,"copyIn":{"from":5})"), master, readAt);
  EXPECT_FALSE(unknownCopy->copyIn);
}

TEST(SubAccountJson, GroupsKeyFollowsTheListAndTheLogKeys) {
  MasterAccount master("m", SecretBytes());
  SubAccount sub(SubAccountKeys{.sid = "S"}, master);
  // An empty list writes no key. A group without a log key makes the key appear, but the group
  // itself is left out and the array is empty.
  EXPECT_FALSE(subAccountToJson(sub).contains("groups"));
  sub.groups.append(std::make_shared<Group>("g", 0, QByteArray()));
  EXPECT_EQ(subAccountToJson(sub)["groups"], Json::array());
}

TEST(AvatarsJson, ImagesOfOneToThirtyThousandBytes) {
  MasterAccount master("m", SecretBytes());
  SubAccount sub(SubAccountKeys{.sid = "S"}, master);
  sub.friends = {std::make_shared<Friend>("f1"), std::make_shared<Friend>("f2"), std::make_shared<Friend>("f3")};
  const auto base64 = [](qsizetype size) { return filled(size, 0xff).toBase64().toStdString(); };
  // me is exactly at the limit, f1 one byte over it, f2 empty and f3 within it. An image outside 1
  // to 30'000 bytes is passed over without an error, and so is one for a sid that is not a friend.
  Json avatars = Json{{"me", base64(30'000)},
                      {"f", Json{{"f1", base64(30'001)}, {"f2", ""}, {"f3", base64(3)}, {"stranger", base64(3)}}}};
  avatarsFromJson(sub, avatars);
  EXPECT_EQ(sub.avatarImage()->size(), 30'000);
  EXPECT_EQ(sub.avatarVer().size(), 32);
  EXPECT_FALSE(sub.friends[0]->peerAvatarImage());
  EXPECT_FALSE(sub.friends[1]->peerAvatarImage());
  EXPECT_EQ(sub.friends[2]->peerAvatarImage(), filled(3, 0xff));
  EXPECT_FALSE(sub.friends[2]->changed);
  // Writing gives back the images that were taken: f1, f2 and stranger are gone, and f3's three
  // bytes of 0xff become four slashes.
  EXPECT_EQ(avatarsToJson(sub).dump(), Json({{"me", base64(30'000)}, {"f", {{"f3", "////"}}}}).dump());

  SubAccount empty(SubAccountKeys{.sid = "S"}, master);
  EXPECT_EQ(avatarsToJson(empty).dump(), R"({"f":{}})");
  // A me that is not a string is ignored, while a string that is not base64 is an error.
  avatarsFromJson(empty, parsed(R"({"me":5})"));
  EXPECT_FALSE(empty.avatarImage());
  EXPECT_THROW(avatarsFromJson(empty, parsed(R"({"me":"%%%"})")), JsonError);
  // A friend's image that is not base64 fails the file before anything is taken.
  empty.friends = {std::make_shared<Friend>("f1")};
  EXPECT_THROW(avatarsFromJson(empty, Json{{"me", base64(3)}, {"f", {{"f1", "%%%"}}}}), JsonError);
  EXPECT_FALSE(empty.avatarImage());
}

}  // namespace
}  // namespace velaro::app::models
