/*
 * Holds the stored form of groups to fixed texts. A group is split over two JSON objects:
 * groupToJson writes the group itself, groupMetaToJson its proposals, history, counters and
 * status. Reading follows that order, as groupMetaFromJson fills a group that already exists and
 * hands back seq, status and prevAdmins in a GroupMeta, which the caller has to copy into the
 * group if it wants them there. Input that is not understood is treated by field: it may take a
 * default, drop one record or fail the whole reading with JsonError. Invites and drafts have
 * objects of their own.
 */
#include <gtest/gtest.h>

#include "json_support.h"
#include "models/groups_json.h"

namespace velaro::app::models {
namespace VELARO_FILE_SCOPE {

using testing::compact;
using testing::filled;
using testing::parsed;
using testing::secretFilled;

// Passed in as the time of reading, against which the age of history records is measured.
constexpr std::int64_t now = 1'700'000'000;

// Pins and reactions are arrays read by position: on, ts, op and, for pins alone, by. For a
// reaction the sid is the key of the map instead. Their ts is in milliseconds, while at and
// expires are in seconds.
constexpr const char* groupGolden = R"({
  "gid": "Z2lk", "joinEpoch": 3, "unread": 2,
  "hk": "ERERERERERERERERERERERERERERERERERERERERERE",
  "prevHk": "IiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiIiI",
  "pins": {"m1": [true, 1700000000000, "op1", "S1"]},
  "reactions": {"m1": {"👍": {"S2": [true, 1700000000001, "op2"]}}},
  "remarks": {"S2": "老王"}, "names": {"S3": "Cat"},
  "welcome": "d2VsY29tZQ", "welcomeTo": ["S4"],
  "recalledEarly": {"m9": ["S2", 1700604800]},
  "invites": [{"id": "i1", "sid": "S5", "rejoin": false, "at": 1700000000, "keyPackage": "a2V5LXBhY2thZ2U",
               "proposalId": "p1", "expires": 1700003600, "committer": "S1", "welcome": "d2VsY29tZQ",
               "outdated": true}],
  "creator": "S1", "creationInviteId": "ci", "creationInviteExpires": 1700086400,
  "creationInvitees": ["S4", "S6"]})";

// Open proposals write every field, with signatures under approvals and reasons under rejects.
// History records keep just the approvers' sids and leave out rejoin and rejects at their
// defaults, as p-1 shows, though an empty approvers list is still written.
constexpr const char* metaGolden = R"({
  "seq": 42, "status": "left", "prevAdmins": ["S1"],
  "proposals": [
    {"raw": "cmF3LXByb3Bvc2Fs", "id": "p1", "type": "add_member", "proposer": "S1", "sid": "S5", "text": "",
     "rejoin": false, "expires": 1700003600, "approvals": {"S1": "c2lnLWE", "S2": "c2lnLWI"}, "rejects": {}},
    {"raw": "cmF3LXByb3Bvc2Fs", "id": "p2", "type": "rename", "proposer": "S2", "sid": "", "text": "新名字",
     "rejoin": false, "expires": 1700003601, "approvals": {}, "rejects": {"S3": "不同意"}}],
  "proposalHistory": [
    {"id": "p0", "type": "announce", "proposer": "S2", "sid": "", "text": "公告", "rejoin": true,
     "approvers": ["S1", "S2", "S3"], "rejects": {"S4": "no"}, "end": "executed", "endedAt": 1699990000},
    {"id": "p-1", "type": "remove_member", "proposer": "S1", "sid": "S9", "text": "", "approvers": [],
     "end": "expired", "endedAt": 1699980000}],
  "keyUpdatedAt": 1699000000, "sentSinceUpdate": 12, "leaveSentAt": 1700000100, "deletePending": "under_min",
  "pendingWelcome": {"epoch": 7, "proposalId": "p1", "proposer": "S1", "sid": "S5", "welcome": "d2VsY29tZQ"},
  "welcomeFwds": [{"epoch": 6, "proposalId": "p7", "proposer": "S2", "sid": "S8", "welcome": "d2VsY29tZQ"}]})";

// The group of the goldens, made by hand.
Group goldenGroup() {
  // The third argument ends up in neither text, so a group read back has an empty mls, as the
  // golden test checks.
  Group group("Z2lk", 3, QByteArray());
  group.unread = 2;
  group.hk = secretFilled(32, 0x11);
  group.prevHk = secretFilled(32, 0x22);
  // Pins and reactions are entered through the group's own methods, so the golden text also
  // depends on these accepting a first entry.
  group.applyPin("m1", {.on = true, .ts = 1'700'000'000'000, .op = "op1", .by = "S1"});
  group.applyReaction("m1", "👍", "S2", {.on = true, .ts = 1'700'000'000'001, .op = "op2"});
  group.remarks.insertOrAssign("S2", "老王");
  group.names.insertOrAssign("S3", "Cat");
  group.welcome = QByteArray("welcome");
  group.welcomeTo.insert("S4");
  group.recalledEarly.insertOrAssign("m9", {"S2", 1'700'604'800});
  // rejoin is not set, yet it appears in the golden text as false. Entries of this list write it
  // in any case, unlike GroupInvite, which leaves it out when false.
  group.invites.append({.id = "i1",
                        .sid = "S5",
                        .at = 1'700'000'000,
                        .keyPackage = QByteArray("key-package"),
                        .proposalId = "p1",
                        .expires = 1'700'003'600,
                        .committer = "S1",
                        .welcome = QByteArray("welcome"),
                        .outdated = true});
  group.creator = "S1";
  group.creationInviteId = "ci";
  group.creationInviteExpires = 1'700'086'400;
  group.creationInvitees = {"S4", "S6"};

  // Both proposals carry the same raw bytes under different ids, so raw is stored as it is and the
  // other fields are not derived from it on reading.
  GroupProposal add{.raw = QByteArray("raw-proposal"),
                    .id = "p1",
                    .type = ProposalType::addMember,
                    .proposer = "S1",
                    .sid = "S5",
                    .expires = 1'700'003'600};
  add.approvals.insertOrAssign("S1", QByteArray("sig-a"));
  add.approvals.insertOrAssign("S2", QByteArray("sig-b"));
  GroupProposal rename{.raw = QByteArray("raw-proposal"),
                       .id = "p2",
                       .type = ProposalType::rename,
                       .proposer = "S2",
                       .text = "新名字",
                       .expires = 1'700'003'601};
  rename.rejects.insertOrAssign("S3", "不同意");
  // The key has to be the proposal's own id: the JSON is a plain list, and reading builds the map
  // again from the ids in it. The order of insertion is the order in the text.
  group.proposals.insertOrAssign("p1", add);
  group.proposals.insertOrAssign("p2", rename);
  // Both records ended within hours of now, 10,000 and 20,000 seconds before it. With an end more
  // than 60 days back, reading would drop them and the golden text would not come back.
  group.proposalHistory = {
      {.id = "p0",
       .type = ProposalType::announce,
       .proposer = "S2",
       .text = "公告",
       .rejoin = true,
       .approvers = {"S1", "S2", "S3"},
       .rejects = {{"S4", "no"}},
       .end = ProposalEnd::executed,
       .endedAt = 1'699'990'000},
      {.id = "p-1",
       .type = ProposalType::removeMember,
       .proposer = "S1",
       .sid = "S9",
       .end = ProposalEnd::expired,
       .endedAt = 1'699'980'000}};
  group.keyUpdatedAt = 1'699'000'000;
  group.sentSinceUpdate = 12;
  group.leaveSentAt = 1'700'000'100;
  group.deletePending = GroupDeleteReason::underMin;
  // pendingWelcome holds at most one entry and welcomeFwds a list, but an entry has the same five
  // keys in both.
  group.pendingWelcome =
      AddedWelcome{.epoch = 7, .proposalId = "p1", .proposer = "S1", .sid = "S5", .welcome = QByteArray("welcome")};
  group.welcomeFwds = {{.epoch = 6, .proposalId = "p7", .proposer = "S2", .sid = "S8", .welcome = "welcome"}};
  return group;
}

// Carries the three values that goldenGroup() does not set on the group, so the golden meta can be
// met only if the writer takes them from this argument.
const GroupMeta goldenMeta{.seq = 42, .status = GroupStatus::left, .prevAdmins = {"S1"}};

// Puts extra straight before the closing brace, so it has to be empty or start with a comma. The
// three keys already there are those that a quiet group writes.
Json metaWith(std::string_view extra) {
  return parsed(std::string(R"({"seq":1,"keyUpdatedAt":0,"sentSinceUpdate":0)") + std::string(extra) + "}");
}

TEST(GroupJson, AGroupWithProposalsHasItsGoldenTexts) {
  const Group group = goldenGroup();
  EXPECT_EQ(groupToJson(group).dump(), compact(groupGolden));
  EXPECT_EQ(groupMetaToJson(group, goldenMeta).dump(), compact(metaGolden));

  // Not const, because the second step of reading writes the proposals, history and counters into
  // this same group.
  Group read = groupFromJson(parsed(groupGolden));
  EXPECT_TRUE(read.mls.isEmpty());
  const GroupMeta meta = groupMetaFromJson(parsed(metaGolden), read, now);
  EXPECT_EQ(meta.seq, 42);
  EXPECT_EQ(meta.status, GroupStatus::left);
  EXPECT_EQ(meta.prevAdmins, goldenMeta.prevAdmins);
  EXPECT_EQ(groupToJson(read).dump(), compact(groupGolden));
  EXPECT_EQ(groupMetaToJson(read, meta).dump(), compact(metaGolden));

  // Without values of its own the meta takes the group's.
  read.seq = meta.seq;
  read.status = meta.status;
  read.prevAdmins = meta.prevAdmins;
  EXPECT_EQ(groupMetaToJson(read).dump(), compact(metaGolden));
}

TEST(GroupJson, AWelcomeWithoutRecipientsAndAnInvitationWithoutInviteesAreNotKept) {
  Group group("Z2lk", 0, QByteArray());
  // Needed for the reading further down: a group without hk is refused, as the last check shows.
  group.hk = secretFilled(32, 0x11);
  // A welcome is kept for the sids in welcomeTo, and the creation invitation for those in
  // creationInvitees. Both lists are empty, so the bytes, the id and its expiry are left out of
  // the text and come back as defaults.
  group.welcome = QByteArray("welcome");
  group.creationInviteId = "ci";
  group.creationInviteExpires = 5;
  const Json written = groupToJson(group);
  EXPECT_EQ(written.dump(), compact(R"({"gid":"Z2lk","joinEpoch":0,"unread":0,
                                      "hk":"ERERERERERERERERERERERERERERERERERERERERERE"})"));
  const Group read = groupFromJson(written);
  EXPECT_FALSE(read.welcome);
  EXPECT_TRUE(read.creationInviteId.isEmpty());
  EXPECT_EQ(read.creationInviteExpires, 0);
  EXPECT_THROW(groupFromJson(parsed(R"({"gid":"Z2lk","joinEpoch":0})")), JsonError);  // no log key
}

TEST(GroupJson, TheMetaOfAQuietGroupHoldsThreeKeys) {
  Group group;
  // The default status and empty lists are left out, while both counters are written even at 0.
  // seq comes from the argument, and the reading below fails without it.
  EXPECT_EQ(groupMetaToJson(group, {.seq = 9}).dump(), R"({"seq":9,"keyUpdatedAt":0,"sentSinceUpdate":0})");
  EXPECT_THROW(groupMetaFromJson(parsed(R"({"keyUpdatedAt":0})"), group, now), JsonError);
}

TEST(GroupJson, MetaReadsStatusAndDeletionLeniently) {
  struct Case {
    const char* extra;
    GroupStatus status;
    std::optional<GroupDeleteReason> deletePending;
  };
  // Unknown words and wrong types fall back to active or to no value and do not throw. The stored
  // word is under_min; the enumerator's spelling underMin is not recognised.
  const Case cases[] = {
      {"", GroupStatus::active, std::nullopt},
      {R"(,"status":"left")", GroupStatus::left, std::nullopt},
      {R"(,"status":"gone")", GroupStatus::active, std::nullopt},
      {R"(,"status":3)", GroupStatus::active, std::nullopt},
      {R"(,"deletePending":"under_min")", GroupStatus::active, GroupDeleteReason::underMin},
      {R"(,"deletePending":"underMin")", GroupStatus::active, std::nullopt},
      {R"(,"deletePending":"dissolve")", GroupStatus::active, GroupDeleteReason::dissolve},
  };
  for (const Case& c : cases) {
    // A fresh group for each case, since the two results part ways: deletePending is written into
    // the group, whereas status is handed back in the meta.
    Group group;
    const GroupMeta meta = groupMetaFromJson(metaWith(c.extra), group, now);
    EXPECT_EQ(meta.status, c.status) << c.extra;
    EXPECT_EQ(group.deletePending, c.deletePending) << c.extra;
  }
}

TEST(GroupJson, HistoryRecordsAreDroppedWhenOldOrUnknown) {
  struct Case {
    const char* record;
    bool kept;
  };
  // 60 days are 60 × 86,400 = 5,184,000 seconds, and 1,700,000,000 - 5,184,000 = 1,694,816,000. A
  // record that ended at that second is kept, one second earlier it is dropped. An unknown or
  // missing type and an unknown end cost just the record.
  const Case cases[] = {
      {R"({"id":"r","type":"rename","end":"executed","endedAt":1694816000})", true},  // exactly 60 days
      {R"({"id":"r","type":"rename","end":"executed","endedAt":1694815999})", false},
      {R"({"id":"r","type":"merge","end":"executed","endedAt":1700000000})", false},
      {R"({"id":"r","end":"executed","endedAt":1700000000})", false},
      {R"({"id":"r","type":"rename","end":"vetoed","endedAt":1700000000})", false},
  };
  for (const Case& c : cases) {
    Group group;
    groupMetaFromJson(metaWith(std::string(R"(,"proposalHistory":[)") + c.record + "]"), group, now);
    EXPECT_EQ(group.proposalHistory.size(), c.kept ? 1 : 0) << c.record;
  }
  Group group;
  // Leniency stops at the record's basic fields: with neither id nor endedAt the whole reading
  // fails, and the record is not simply skipped.
  EXPECT_THROW(groupMetaFromJson(metaWith(R"(,"proposalHistory":[{"type":"rename","end":"executed"}])"), group, now),
               JsonError);
}

// An open proposal is stricter than a history record: an unknown type is an error for the whole
// meta. The group must then be untouched, so the reader may not store anything in it before the
// entire text has been understood.
TEST(GroupJson, AProposalOfAnUnknownTypeFailsTheMetaAndLeavesTheGroupAsItWas) {
  Group group;
  // Filled first, so that a reader which cleared or replaced parts before failing would show up in
  // the comparison.
  groupMetaFromJson(parsed(metaGolden), group, now);
  // The same goldenMeta is used before and after, which leaves the group's own state as the one
  // thing that can differ.
  const std::string before = groupMetaToJson(group, goldenMeta).dump();
  const Json unknown = metaWith(R"(,"proposals":[{"raw":"","id":"p","type":"merge","proposer":"a","sid":"",
      "text":"","rejoin":false,"expires":1,"approvals":{},"rejects":{}}])");
  EXPECT_THROW(groupMetaFromJson(unknown, group, now), JsonError);
  EXPECT_EQ(groupMetaToJson(group, goldenMeta).dump(), before);
}

TEST(GroupJson, ALaterProposalWithTheSameIdReplacesTheEarlierInItsPlace) {
  const char* proposal = R"({"raw":"","id":"%1","type":"rename","proposer":"a","sid":"","text":"%2",
                             "rejoin":false,"expires":1,"approvals":{},"rejects":{}})";
  // The three texts go in with a single arg() call, which replaces its markers in one pass.
  // Chained calls would search the text already inserted for markers as well.
  const QString list = QString("[%1,%2,%3]")
                           .arg(QString(proposal).arg("x", "first"), QString(proposal).arg("y", "other"),
                                QString(proposal).arg("x", "second"));
  Group group;
  groupMetaFromJson(metaWith(",\"proposals\":" + list.toStdString()), group, now);
  ASSERT_EQ(group.proposals.size(), 2);
  // x, y, x gives two entries. The second x takes over the value but keeps the first place, so the
  // order stays x, y.
  EXPECT_EQ(group.proposals.begin()->first, "x");
  EXPECT_EQ(group.proposals.find("x")->text, "second");
}

TEST(GroupJson, InvitesAndDrafts) {
  const char* inviteGolden = R"({"id":"gi","from":"S1","name":"周末","at":1700000000,"kpState":"a3Atc3RhdGU",
                                 "keyPackage":"a2V5LXBhY2thZ2U","replied":true,"rejoin":true,"gid":"Z2lk",
                                 "hidden":true,"single":true})";
  const GroupInvite invite{.id = "gi",
                           .single = true,
                           .hidden = true,
                           .gid = "Z2lk",
                           .from = "S1",
                           .name = "周末",
                           .at = 1'700'000'000,
                           .kpState = QByteArray("kp-state"),
                           .keyPackage = QByteArray("key-package"),
                           .replied = true,
                           .rejoin = true};
  EXPECT_EQ(groupInviteToJson(invite).dump(), compact(inviteGolden));
  testing::expectRereads(inviteGolden, groupInviteFromJson, groupInviteToJson);
  // A replied that is not a bool reads as false and does not throw. The flags and empty fields are
  // then left out, so the text shrinks to four keys.
  const GroupInvite lenient =
      groupInviteFromJson(parsed(R"({"id":"gi","from":"S1","name":"n","at":1,"replied":"yes"})"));
  EXPECT_FALSE(lenient.replied);
  EXPECT_EQ(groupInviteToJson(lenient).dump(), R"({"id":"gi","from":"S1","name":"n","at":1})");

  const char* draftGolden = R"({"id":"d1","name":"新群","sentAt":1700000000,"invitees":["S2","S3","S4"],
                                "single":true,"accepted":[["S2","a2V5LXBhY2thZ2U"]],"declined":["S3"],
                                "outdated":["S4"]})";
  // The three invitees end up in three different states: S2 accepted, S3 declined, S4 outdated.
  // Accepted entries are written as pairs of sid and key package, the others as plain sids.
  GroupDraft draft{.id = "d1", .name = "新群", .single = true, .sentAt = 1'700'000'000, .invitees = {"S2", "S3", "S4"}};
  draft.accepted.append({.sid = "S2", .keyPackage = QByteArray("key-package")});
  draft.declined.insert("S3");
  draft.outdated.insert("S4");
  EXPECT_EQ(groupDraftToJson(draft).dump(), compact(draftGolden));
  testing::expectRereads(draftGolden, groupDraftFromJson, groupDraftToJson);
  // An empty draft still writes invitees, accepted and declined, but leaves out single and
  // outdated. The reading below, given none of the lists, fails.
  EXPECT_EQ(groupDraftToJson(GroupDraft{.id = "d", .name = "n"}).dump(),
            R"({"id":"d","name":"n","sentAt":0,"invitees":[],"accepted":[],"declined":[]})");
  EXPECT_THROW(groupDraftFromJson(parsed(R"({"id":"d","name":"n","sentAt":0})")), JsonError);
}

TEST(GroupJson, BytesWithoutPaddingReadBack) {
  Group group;
  // The welcome has 43 characters and no "=", and has to give the full 32 bytes. Raw bytes are
  // compared here because a text written back could hide a loss at the end.
  groupMetaFromJson(metaWith(R"(,"welcomeFwds":[{"epoch":1,"proposalId":"p","proposer":"a","sid":"b",
      "welcome":"ERERERERERERERERERERERERERERERERERERERERERE"}])"), group, now);
  EXPECT_EQ(group.welcomeFwds.first().welcome, filled(32, 0x11));
}

}  // namespace
}  // namespace velaro::app::models
