/*
 * Checks how call logs, broadcasts, multi-send jobs and chat backups are written to JSON and read
 * back. Each kind has an expected text that the writer must match exactly, and the readers also
 * get texts with fields missing or out of range. A missing required field throws JsonError, while
 * an optional one falls back to its default. States that only make sense while a job is at work,
 * such as running or pending, do not come back from storage.
 */
#include <gtest/gtest.h>

#include "json_support.h"
#include "models/broadcast.h"
#include "models/call_log.h"
#include "models/chat_backup.h"
#include "models/multi_send.h"

namespace velaro::app::models {
namespace VELARO_FILE_SCOPE {

using std::chrono::seconds;
using testing::compact;
using testing::parsed;
using testing::secretFilled;

// Written out as 1700000000000 in the expected texts, so the two must change together.
const Time kSavedAt = timeFromMilliseconds(1'700'000'000'000);

TEST(CallLogJson, ResultsAndDefaults) {
  // The direction and the length are left at their defaults, so neither appears in the text.
  const CallLog log{.id = "c1", .peer = "S7", .video = true, .at = kSavedAt, .result = CallResult::noAnswer};
  const char* golden = R"({"id":"c1","peer":"S7","video":true,"at":1700000000000,"result":"noAnswer"})";
  EXPECT_EQ(callLogToJson(log).dump(), golden);
  testing::expectRereads(golden, callLogFromJson, callLogToJson);

  struct Case {
    const char* json;
    CallResult result;
    std::int64_t ms;
  };
  // An unknown result and a missing one both read as failed, so a log entry with a result this
  // reader does not know still loads. A null length counts as absent and gives 0.
  const Case cases[] = {
      {R"({"id":"c","peer":"p","at":1,"result":"ringing"})", CallResult::failed, 0},
      {R"({"id":"c","peer":"p","at":1})", CallResult::failed, 0},
      {R"({"id":"c","peer":"p","at":1,"result":"busy","ms":null})", CallResult::busy, 0},
      {R"({"id":"c","peer":"p","at":1,"result":"talked","ms":9})", CallResult::talked, 9},
  };
  for (const Case& c : cases) {
    const CallLog read = callLogFromJson(parsed(c.json));
    EXPECT_EQ(read.result, c.result) << c.json;
    EXPECT_EQ(read.ms, c.ms) << c.json;
    EXPECT_FALSE(read.out) << c.json;
  }
  // The peer has no default to fall back on, so an entry without one throws.
  EXPECT_THROW(callLogFromJson(parsed(R"({"id":"c","at":1})")), JsonError);
}

TEST(BroadcastJson, RecipientsMayBeMissingTheReadTimeMayNot) {
  const char* golden = R"({"id":"n1","at":1700000000000,"sids":["a","b"],"readAt":1700000000000})";
  EXPECT_EQ(broadcastToJson({.id = "n1", .at = kSavedAt, .sids = {"a", "b"}, .readAt = kSavedAt}).dump(), golden);
  EXPECT_TRUE(broadcastFromJson(parsed(R"({"id":"n","at":1,"readAt":2})")).sids.isEmpty());
  EXPECT_THROW(broadcastFromJson(parsed(R"({"id":"n","at":1})")), JsonError);
}

TEST(MultiSendJson, AJobWithItsTargets) {
  // Running is set here but has no key in the expected text: it describes work in progress, and a
  // job read back is not at work.
  MultiSend job{.link = true,
                .linkAuth = LinkAuthDraft{.root = "root", .life = seconds(3'600), .cb = "https://cb"},
                .id = "j1",
                .broadcast = "n1",
                .at = kSavedAt,
                .text = "https://a.example",
                .card = CardInfo{.sid = "S5"},
                .recalled = true,
                .pin = true,
                .targets = {{.sid = "a", .status = MultiSendStatus::sent, .msg = "m1"},
                            {.sid = "b", .status = MultiSendStatus::failed, .error = "离线"},
                            {.sid = "c", .status = MultiSendStatus::sent, .msg = "m2", .recalled = true}},
                .running = true};
  // A target writes its message id, error and recalled flag only where they are set, which is why
  // the three entries have different keys.
  const char* golden = R"({"id":"j1","broadcast":"n1","at":1700000000000,"text":"https://a.example","link":true,
      "linkAuth":{"root":"root","life":3600,"cb":"https://cb"},"card":{"sid":"S5"},"pin":true,"recalled":true,
      "targets":[{"sid":"a","status":"sent","msg":"m1"},{"sid":"b","status":"failed","error":"离线"},
                 {"sid":"c","status":"sent","msg":"m2","recalled":true}]})";
  EXPECT_EQ(multiSendToJson(job).dump(), compact(golden));
  const MultiSend read = multiSendFromJson(parsed(golden));
  EXPECT_FALSE(read.running);
  EXPECT_EQ(read.linkAuth->life, seconds(3'600));
  // Recalling does not change the status: the first and the third target both count as sent,
  // although the third was recalled.
  EXPECT_EQ(read.count(MultiSendStatus::sent), 2);
  EXPECT_EQ(read.count(MultiSendStatus::failed), 1);
  // Writing the job that was read gives the same text again, so losing the running flag is the one
  // difference and it does not show in storage.
  EXPECT_EQ(multiSendToJson(read).dump(), compact(golden));
  // The link authorization as a whole may be missing, but one that holds nothing except its life
  // throws instead of being dropped.
  EXPECT_THROW(multiSendFromJson(parsed(R"({"id":"j","at":1,"linkAuth":{"life":5}})")), JsonError);
}

TEST(MultiSendJson, OnlySentTargetsStaySentAndOnlyFailedOnesKeepTheirError) {
  struct Case {
    const char* target;
    MultiSendStatus status;
    const char* error;
  };
  // A target stored as pending, or with no status, reads as failed, so it does not wait for a send
  // that is no longer under way. An error is looked at only for failed targets: a sent one loses
  // its error, and even a number in that place does not throw.
  const Case cases[] = {
      {R"({"sid":"a","status":"pending"})", MultiSendStatus::failed, ""},
      {R"({"sid":"a","status":"failed","error":"x"})", MultiSendStatus::failed, "x"},
      {R"({"sid":"a","status":"sent","error":"x"})", MultiSendStatus::sent, ""},
      {R"({"sid":"a","status":"sent","error":5})", MultiSendStatus::sent, ""},
      {R"({"sid":"a"})", MultiSendStatus::failed, ""},
  };
  for (const Case& c : cases) {
    const MultiSend read = multiSendFromJson(parsed(std::string(R"({"id":"j","at":1,"targets":[)") + c.target + "]}"));
    EXPECT_EQ(read.targets.first().status, c.status) << c.target;
    EXPECT_EQ(read.targets.first().error, c.error) << c.target;
  }
}

TEST(ChatBackupJson, ThreadsAndCounts) {
  ChatBackup backup{.id = "b1",
                    .sourceUid = "u2",
                    .sourceSid = "S2",
                    .sourceName = "bob",
                    .sourceNote = "旧号",
                    .key = secretFilled(32, 0x11),
                    .updatedAt = kSavedAt};
  // The second thread has no note and no blobs. The expected text shows the difference: an empty
  // note is still written, an empty blob list is not.
  backup.threads = {{.peer = "S5", .name = "eve", .peerNote = "同学", .count = 3, .blobs = {"x", "y"}},
                    {.peer = "g:Z2lk", .name = "群", .count = 4}};
  const char* golden = R"({"id":"b1","sourceUid":"u2","sourceSid":"S2","sourceName":"bob","sourceNote":"旧号",
      "key":"ERERERERERERERERERERERERERERERERERERERERERE","updatedAt":1700000000000,
      "threads":[{"peer":"S5","name":"eve","note":"同学","count":3,"blobs":["x","y"]},
                 {"peer":"g:Z2lk","name":"群","note":"","count":4}]})";
  EXPECT_EQ(backupToJson(backup).dump(), compact(golden));
  testing::expectRereads(golden, backupFromJson, backupToJson);
  // The total is the sum over the threads, 3 and 4, and a backup without threads gives 0.
  EXPECT_EQ(backup.count(), 7);
  EXPECT_EQ(ChatBackup{}.count(), 0);

  const ChatBackup read = backupFromJson(parsed(R"({"id":"b","sourceUid":"u","sourceSid":"s","key":"AQ",
      "updatedAt":1,"threads":[{"peer":"p","blobs":["x","x"]}]})"));
  // A thread without a count reads as 0, and the blob named twice is kept once.
  EXPECT_EQ(read.threads.first().count, 0);
  EXPECT_EQ(read.threads.first().blobs.size(), 1);
  // The one thing left out compared with the text above, apart from the threads, is the key, and
  // without it the backup cannot be read.
  EXPECT_THROW(backupFromJson(parsed(R"({"id":"b","sourceUid":"u","sourceSid":"s","updatedAt":1})")), JsonError);
}

}  // namespace
}  // namespace velaro::app::models
