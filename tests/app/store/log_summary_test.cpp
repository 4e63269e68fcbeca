#include <QFileInfo>

#include "models/message_json.h"
#include "store/file_error.h"
#include "store/file_name_hash.h"
#include "store_fixture.h"
#include "support/log_capture.h"

// A log's summary beside it: what start-up reads of a thread's history, kept
// in step with the appends, checked against the log before it is trusted,
// and made anew when it does not fit. The rest of the log is read from its
// end, a page at a time.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

QString idOf(const QByteArray& record) { return QString::fromStdString(Json::parse(record.toStdString())["id"]); }

QStringList idsOf(const models::MessageRecords& records) {
  QStringList ids;
  for (qsizetype i = 0; i < records.size(); ++i) ids << idOf(records.at(i).toByteArray());
  return ids;
}

QStringList idsOf(const QList<models::PlacedRecord>& records) {
  QStringList ids;
  for (const models::PlacedRecord& record : records) ids << idOf(record.text);
  return ids;
}

QStringList numberedIds(int first, int last) {
  QStringList ids;
  for (int number = first; number <= last; ++number) ids << "m" + QString::number(number);
  return ids;
}

Json notice(int number) {
  return models::messageToJson(models::Message({.id = "m" + QString::number(number), .notice = "N"}));
}

class LogSummaries : public StoreTest {
 protected:
  QString logPath() const { return identityFile("msg_" + fileNameHash(QString("u1\nS1")) + ".log"); }
  QString summaryPath() const { return logPath().chopped(4) + ".sum"; }
  void append(const Json& value) { await(store_->appendMessage(identity, "u1", "S1", key_, value)); }
  void appendNumbered(int first, int last) {
    for (int number = first; number <= last; ++number) append(record(number));
  }
  LoadedLog loadLog(LocalStore& store) { return await(store.loadLog(identity, "u1", "S1", key_)); }
  // A restart: a new store loads the log.
  LoadedLog restartAndLoad() {
    store_ = restarted();
    return loadLog(*store_);
  }
  void saveSummary() { await(store_->saveLogSummary(identity, "u1", "S1", key_)); }
  // Every record still unread, newest first a page at a time.
  QStringList readAll(models::OlderRecords& older) {
    QStringList ids;
    while (!older.done()) ids = idsOf(older.read(key_, 7)) + ids;
    return ids;
  }
};

TEST_F(LogSummaries, StartUpReadsTheSummaryAndWhatWasAppendedAfterItNotTheLog) {
  appendNumbered(1, 200);
  append(notice(201));
  append(record(202));
  // An old log without a summary: made from the whole log at its first load.
  LoadedLog loaded = restartAndLoad();
  EXPECT_EQ(idsOf(loaded.key), (QStringList{"m201", "m202"}));
  EXPECT_EQ(loaded.older->left(), 202);
  saveSummary();
  ASSERT_TRUE(QFileInfo::exists(summaryPath()));

  // Appended without a summary written after them, as before a crash.
  appendNumbered(203, 205);
  const qint64 logSize = QFileInfo(logPath()).size();
  const qint64 before = files_.bytesRead();
  loaded = restartAndLoad();
  EXPECT_LT(files_.bytesRead() - before, logSize / 10);
  EXPECT_EQ(idsOf(loaded.key), (QStringList{"m201", "m205"}));
  EXPECT_EQ(loaded.older->left(), 205);

  // Appends after the load keep it in step, the second in the room the
  // first one's line left; a summary that did not change is not written again.
  append(record(206));
  append(record(207));
  saveSummary();
  const int writes = files_.writes();
  saveSummary();
  EXPECT_EQ(files_.writes(), writes);
  // It fits the log: the appends kept its last line and its place.
  const qint64 read = files_.bytesRead();
  velaro::testing::LogCapture log;
  loaded = restartAndLoad();
  EXPECT_LT(files_.bytesRead() - read, logSize / 10);
  EXPECT_EQ(log.lines(), QStringList{});
  EXPECT_EQ(idsOf(loaded.key), (QStringList{"m201", "m207"}));
  QStringList expected = numberedIds(1, 207);
  EXPECT_EQ(readAll(*loaded.older), expected);
  EXPECT_EQ(loaded.older->left(), 0);
}

TEST_F(LogSummaries, ASummaryThatDoesNotOpenOrNoLongerFitsItsLogIsMadeAnew) {
  const auto flipNearTheEnd = [this] {
    QByteArray log = readFile(logPath());
    log[log.size() - 10] = log[log.size() - 10] == 'A' ? 'B' : 'A';
    writeFile(logPath(), log);
  };
  const struct {
    const char* what;
    std::function<void()> spoil;
    QStringList ids;
  } cases[] = {
      {"damaged", [this] { writeFile(summaryPath(), "not a summary"); }, numberedIds(1, 5)},
      {"under another key",
       [this] {
         appendNumbered(6, 6);
         await(store_->saveLogSummary(identity, "u1", "S1", key(7)));
       },
       numberedIds(1, 6)},
      {"the log written anew, longer",
       [this] {
         await(store_->rewriteMessages(identity, "u1", "S1", key_,
                                       {record(9), record(8), record(7), record(6), record(5), record(4)}));
       },
       QStringList{"m9", "m8", "m7", "m6", "m5", "m4"}},
      {"the log cut short",
       [this] {
         const QByteArray log = readFile(logPath());
         writeFile(logPath(), log.first(log.indexOf('\n') + 1));
       },
       QStringList{"m1"}},
      {"its last line damaged in place", flipNearTheEnd, numberedIds(1, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    await(store_->deleteConversation(identity, "u1", "S1"));
    appendNumbered(1, 5);
    saveSummary();
    c.spoil();
    velaro::testing::LogCapture log;
    LoadedLog loaded = restartAndLoad();
    EXPECT_TRUE(log.lines().contains("[relay] message log summary does not fit its log, made anew"));
    EXPECT_EQ(idsOf(loaded.key), QStringList{c.ids.last()});
    EXPECT_EQ(readAll(*loaded.older), c.ids);
  }
}

TEST_F(LogSummaries, ALineCutOffByAFailedAppendCostsOnlyItsRecord) {
  appendNumbered(1, 3);
  saveSummary();
  files_.failWrite(1);
  EXPECT_TRUE(failureOf(store_->appendMessage(identity, "u1", "S1", key_, record(4))).startsWith("append to"));
  append(record(5));
  saveSummary();  // the summary no longer follows the log: nothing is written
  velaro::testing::LogCapture log;
  LoadedLog loaded = restartAndLoad();
  EXPECT_EQ(idsOf(loaded.key), QStringList{"m5"});
  EXPECT_EQ(readAll(*loaded.older), (QStringList{"m1", "m2", "m3", "m5"}));
  EXPECT_EQ(log.lines(), (QStringList{"[relay] load messages: skipped 1 corrupt record(s), kept 1",
                                       "[relay] load messages: skipped 1 corrupt record(s), kept 4"}))
      << "once as the summary caught up, once as the page was read";
}

TEST_F(LogSummaries, OlderRecordsComeNewestFirstWhateverTheLengthOfTheirLines) {
  appendNumbered(1, 100);
  append(Json{{"id", "long"}, {"text", std::string(100'000, 'x')}});  // longer than a first read
  appendNumbered(101, 150);
  LoadedLog loaded = restartAndLoad();
  const QStringList newest = idsOf(loaded.older->read(key_, 10));
  ASSERT_GE(newest.size(), 10);
  EXPECT_EQ(newest.mid(newest.size() - 10), numberedIds(141, 150));
  EXPECT_EQ(loaded.older->left(), 151 - newest.size());
  EXPECT_EQ(readAll(*loaded.older) + newest, numberedIds(1, 100) + QStringList{"long"} + numberedIds(101, 150));
}

TEST_F(LogSummaries, ALogThatCannotBeReadFurtherIsKeptAsideByTheNextRewrite) {
  appendNumbered(1, 300);
  LoadedLog loaded = restartAndLoad();
  EXPECT_EQ(idsOf(loaded.older->read(key_, 5)).last(), "m300");
  ASSERT_FALSE(loaded.older->done());
  const QByteArray before = readFile(logPath());
  files_.failReadsOf(logPath());
  EXPECT_EQ(loaded.older->read(key_, 5).size(), 0);
  EXPECT_TRUE(loaded.older->done());
  files_.heal();
  await(store_->rewriteMessages(identity, "u1", "S1", key_, {record(1)}));
  EXPECT_EQ(readFile(logPath() + ".unreadable"), before);
}

TEST_F(LogSummaries, TheUnreadPartIsAskedForAMessageOrAMediaAddressWithoutReadingIt) {
  appendNumbered(1, 300);
  append(models::messageToJson(models::Message(
      {.id = "m301", .media = MediaInfo{.kind = "image", .url = "https://relay/blob/1", .name = "a\"b.png"}})));
  appendNumbered(302, 310);
  // The names are made from the whole log when first asked for, and kept.
  LoadedLog loaded = restartAndLoad();
  EXPECT_TRUE(loaded.older->mayHold(key_, "m7"));
  EXPECT_FALSE(loaded.older->mayHold(key_, "m999"));
  EXPECT_TRUE(loaded.older->mayName(key_, "https://relay/blob/1"));
  EXPECT_FALSE(loaded.older->mayName(key_, "https://relay/blob/2"));
  saveSummary();

  // Then read from beside the log and caught up with what came after.
  appendNumbered(311, 312);
  loaded = restartAndLoad();
  const qint64 before = files_.bytesRead();
  EXPECT_TRUE(loaded.older->mayHold(key_, "m312"));
  EXPECT_TRUE(loaded.older->mayHold(key_, "m1"));
  EXPECT_FALSE(loaded.older->mayHold(key_, "m313"));
  EXPECT_LT(files_.bytesRead() - before, QFileInfo(logPath()).size() / 4);

  // A log written anew has the new records' names, also after a restart.
  await(store_->rewriteMessages(identity, "u1", "S1", key_, {record(400), record(1)}));
  saveSummary();
  loaded = restartAndLoad();
  EXPECT_TRUE(loaded.older->mayHold(key_, "m400"));
  EXPECT_FALSE(loaded.older->mayHold(key_, "m7"));
  // None once the unread part is read.
  loaded.older->read(key_, 2);
  EXPECT_FALSE(loaded.older->mayHold(key_, "m400"));

  await(store_->deleteConversation(identity, "u1", "S1"));
  EXPECT_EQ(entries(store_->identityDir(identity)).filter("msg_"), QStringList{});
}

TEST_F(LogSummaries, ALogSealedUnderAnotherKeyFailsAndAMissingOneIsEmpty) {
  LoadedLog loaded = loadLog(*store_);
  EXPECT_TRUE(loaded.older->done());
  EXPECT_TRUE(loaded.key.isEmpty());
  appendNumbered(1, 2);
  EXPECT_EQ(failureOf(restarted()->loadLog(identity, "u1", "S1", key(9))), "解密失败");

  await(store_->deleteConversation(identity, "u1", "S1"));
  EXPECT_FALSE(QFileInfo::exists(summaryPath()));
}

}  // namespace
}  // namespace velaro::app::testing
