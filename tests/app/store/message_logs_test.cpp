/*
 * Tests of how the store keeps a conversation's messages: one file per conversation, each record
 * sealed, written as base64url and closed by a line feed. The tests hand over appends, rewrites
 * and deletes, then check what a load returns and often the raw file, the counts of writes and
 * flushes, or the logged text. Steps handed over without waiting in between show that appends
 * share a write while the order among steps holds. Failures are switched on through files_ and
 * mostly end with heal(). The line encoder is also tested alone, against Qt's base64.
 */
#include <QFileInfo>
#include <QSet>
#include <vector>

#include "bindings/storage.h"
#include "models/message_json.h"
#include "store/file_error.h"
#include "store/file_name_hash.h"
#include "store/log_lines.h"
#include "store_fixture.h"
#include "support/log_capture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class MessageLogs : public StoreTest {
 protected:
  // Rebuilds the store's file name, a hash over account and conversation joined by a line feed. It
  // must match the store's own naming, since tests write to this path and expect load to find the
  // lines.
  QString logPath(const QString& conversation = "S1") const {
    return identityFile("msg_" + fileNameHash("u1\n" + conversation) + ".log");
  }
  QList<Json> load(const SecretBytes& key) { return await(store_->loadMessages(identity, "u1", "S1", key)); }
  QList<Json> load() { return load(key_); }
  // The records as a thread holds them, each read back as JSON.
  QList<Json> loadRecords() {
    // Reads through loadMessageRecords instead of loadMessages, so a test can compare the two. The
    // results of parseJson are dereferenced directly: the helper relies on every kept record being
    // valid JSON.
    const models::MessageRecords records = await(store_->loadMessageRecords(identity, "u1", "S1", key_));
    QList<Json> read;
    for (qsizetype i = 0; i < records.size(); ++i) read.append(*models::parseJson(records.at(i)));
    return read;
  }
  // Waits for the append to finish, so calls in a row do not share a batch. Tests of batching hand
  // over several appends first and await them afterwards.
  void append(int number) { await(store_->appendMessage(identity, "u1", "S1", key_, record(number))); }
  // One line as the store writes it, sealed in the test.
  QByteArray sealedLine(const Json& value, QByteArray::Base64Options options = QByteArray::Base64UrlEncoding) {
    // The additional data names account and conversation, so such a line opens only as one of u1
    // and S1. The line feed is left out; callers add it or cut the line short.
    return sealLocal({.key = SecretBytes::copyOf(key_.view()), .aad = "msg\nu1\nS1",
                      .plaintext = QByteArray::fromStdString(value.dump())})
        .toBase64(options);
  }
};

TEST_F(MessageLogs, RecordsComeBackInTheOrderTheyWereAppended) {
  EXPECT_EQ(load(), QList<Json>{});
  EXPECT_FALSE(QFileInfo::exists(store_->identityDir(identity)));
  for (int number = 1; number <= 3; ++number) append(number);
  EXPECT_EQ(load(), (QList<Json>{record(1), record(2), record(3)}));
  EXPECT_EQ(readFile(logPath()).count('\n'), 3);
}

TEST_F(MessageLogs, AppendsHandedOverTogetherAreOneWriteAndKeepTheirPlaceAmongOtherSteps) {
  append(1);
  // Counted after record 1, so the 3 writes expected below are the batch of records 2 to 4, the
  // rewrite, and the append of record 5. One write per step would make 5.
  const int before = files_.writes();
  std::vector<QCoro::Task<void>> steps;
  for (int number = 2; number <= 4; ++number)
    steps.push_back(store_->appendMessage(identity, "u1", "S1", key_, record(number)));
  // Handed over after them, the rewrite replaces them, and the append after it comes last.
  steps.push_back(store_->rewriteMessages(identity, "u1", "S1", key_, {record(9)}));
  steps.push_back(store_->appendMessage(identity, "u1", "S1", key_, record(5)));
  for (QCoro::Task<void>& step : steps) await(std::move(step));
  EXPECT_EQ(load(), (QList<Json>{record(9), record(5)}));
  EXPECT_EQ(files_.writes() - before, 3);
}

TEST_F(MessageLogs, LinesForLaterAreWrittenAtOnceAndReachTheDeviceWithTheNextFlushOfLogs) {
  const auto appendTo = [this](const QString& conversation, int number, LogFlush flush) {
    await(store_->appendMessage(identity, "u1", conversation, key_, record(number), flush));
  };
  append(1);
  const int writes = files_.writes();
  const int flushes = files_.flushes();
  appendTo("S1", 2, LogFlush::later);
  appendTo("S1", 3, LogFlush::later);
  appendTo("S2", 4, LogFlush::later);
  EXPECT_EQ(files_.writes() - writes, 3);
  EXPECT_EQ(files_.flushes(), flushes);
  EXPECT_EQ(load(), (QList<Json>{record(1), record(2), record(3)}));
  // The result names the logs whose lines could not be flushed, so empty means success. S1 has two
  // lines waiting and S2 one, which makes two flushes, not three.
  EXPECT_TRUE(await(store_->flushLogs()).isEmpty());
  EXPECT_EQ(files_.flushes() - flushes, 2) << "one flush a log";
  EXPECT_TRUE(await(store_->flushLogs()).isEmpty());
  EXPECT_EQ(files_.flushes() - flushes, 2) << "nothing left to flush";

  // An append flushed at once takes the lines before it along.
  appendTo("S1", 5, LogFlush::later);
  // The flush for record 6 covers record 5 in the same file: the count goes from 2 to 3, and the
  // flushLogs after it finds nothing to do.
  appendTo("S1", 6, LogFlush::now);
  EXPECT_TRUE(await(store_->flushLogs()).isEmpty());
  EXPECT_EQ(files_.flushes() - flushes, 3);
}

TEST_F(MessageLogs, ALogWhoseFlushFailedIsNamedUntilItIsWrittenWhole) {
  await(store_->appendMessage(identity, "u1", "S1", key_, record(1), LogFlush::later));
  files_.failFlushes();
  const QList<LocalStore::LogKey> lost{{identity, "u1", "S1"}};
  EXPECT_EQ(await(store_->flushLogs()), lost);
  files_.heal();
  // Flushing works again, yet the log is still named: a later flush that succeeds does not prove
  // that the lines of the failed one reached the device. The rewrite writes the records afresh and
  // ends the report.
  EXPECT_EQ(await(store_->flushLogs()), lost);
  await(store_->rewriteMessages(identity, "u1", "S1", key_, {record(1)}));
  EXPECT_TRUE(await(store_->flushLogs()).isEmpty());
}

TEST_F(MessageLogs, EveryAppendOfABatchThatFailsToWriteFails) {
  append(1);
  files_.fill();
  std::vector<QCoro::Task<void>> appends;
  for (int number = 2; number <= 3; ++number)
    appends.push_back(store_->appendMessage(identity, "u1", "S1", key_, record(number)));
  for (QCoro::Task<void>& appending : appends)
    EXPECT_TRUE(failureOf(std::move(appending)).startsWith("append to")) << "each caller sees the failure";
  files_.heal();
  EXPECT_EQ(load(), QList<Json>{record(1)});
}

TEST_F(MessageLogs, ARecordThatCannotBeWrittenFailsAloneAndLeavesItsBatchWhole) {
  std::vector<QCoro::Task<void>> appends;
  appends.push_back(store_->appendMessage(identity, "u1", "S1", key_, record(1)));
  // The text ends after two bytes of a three-byte UTF-8 character, so nlohmann's dump() throws
  // type_error. The records on either side are in the same batch and must still be written, in
  // order.
  appends.push_back(store_->appendMessage(identity, "u1", "S1", key_, Json{{"text", "cut \xe2\x82"}}));
  appends.push_back(store_->appendMessage(identity, "u1", "S1", key_, record(2)));
  EXPECT_NO_THROW(await(std::move(appends[0])));
  EXPECT_THROW(await(std::move(appends[1])), nlohmann::json::type_error);
  EXPECT_NO_THROW(await(std::move(appends[2])));
  EXPECT_EQ(load(), (QList<Json>{record(1), record(2)}));
}

TEST_F(MessageLogs, AppendsThatJoinedABatchCompleteWhenItsFirstIsNotAwaited) {
  // The returned object is destroyed at the end of this statement. Record 1 must still be written,
  // ahead of record 2, so a batch cannot depend on its first caller staying around.
  store_->appendMessage(identity, "u1", "S1", key_, record(1));  // dropped at once
  await(store_->appendMessage(identity, "u1", "S1", key_, record(2)));
  EXPECT_EQ(load(), (QList<Json>{record(1), record(2)}));
}

// A message's append has no task of its own: awaited at once, after its
// batch was written, as a task, or not at all, it does what a task does.
TEST_F(MessageLogs, AMessagesAppendIsAwaitedAsItsTaskWouldBe) {
  const auto message = [](int number) {
    return models::Message(models::Message::Fields{.id = "m" + QString::number(number),
                                                   .out = number % 2 == 0,
                                                   .at = models::timeFromMilliseconds(1'000 * number),
                                                   .text = "message " + QString::number(number)});
  };
  const auto appended = [&](int number) {
    return store_->appendMessage(identity, "u1", "S1", key_, message(number));
  };
  std::vector<LocalStore::LineAppend> together;
  for (int number = 1; number <= 3; ++number) together.push_back(appended(number));
  appended(4);  // dropped at once
  // Read after all four are handed over, the count still rises by one: the hand-over itself writes
  // nothing, and the dropped fourth goes out with the others.
  const int before = files_.writes();
  await(QCoro::Task<void>(std::move(together[0])));
  // Their batch is on the device by now.
  QCoro::Task<void> later = std::move(together[1]);
  await(std::move(later));
  await(QCoro::Task<void>(std::move(together[2])));
  EXPECT_EQ(files_.writes() - before, 1);
  QList<Json> expected;
  for (int number = 1; number <= 4; ++number) expected.append(models::messageToJson(message(number)));
  EXPECT_EQ(load(), expected);

  files_.fill();
  EXPECT_TRUE(failureOf(QCoro::Task<void>(appended(5))).startsWith("append to"));
  files_.heal();
  await(store_->deleteIdentity(identity));
  // Refused when awaited, not when handed over.
  LocalStore::LineAppend refused = appended(6);
  EXPECT_EQ(failureOf(QCoro::Task<void>(std::move(refused))), "identity deleted");
}

// Appends awaited one after the other in one coroutine, the log as they
// left it, then steps handed over while the last of them is being answered.
QCoro::Task<QList<Json>> appendInARowThenRewrite(LocalStore& store, QString identity, SecretBytes key) {
  // The identity and key are taken by value, so the coroutine holds its own copies across each
  // co_await. The store is a reference and must outlive the run.
  for (int number = 1; number <= 20; ++number) {
    co_await store.appendMessage(identity, "u1", "S1", key, StoreTest::record(number));
  }
  QList<Json> inARow = co_await store.loadMessages(identity, "u1", "S1", key);
  // All three calls are made before any is awaited. The rewrite drops record 21 along with the
  // first twenty, and record 22 comes after it, which leaves 30 and 22. The list read above still
  // holds 1 to 20.
  QCoro::Task<void> before = store.appendMessage(identity, "u1", "S1", key, StoreTest::record(21));
  QCoro::Task<void> rewrite = store.rewriteMessages(identity, "u1", "S1", key, {StoreTest::record(30)});
  QCoro::Task<void> after = store.appendMessage(identity, "u1", "S1", key, StoreTest::record(22));
  co_await std::move(before);
  co_await std::move(rewrite);
  co_await std::move(after);
  co_return inARow;
}

TEST_F(MessageLogs, AppendsAwaitedInARowKeepTheirOrderAmongOtherSteps) {
  QList<Json> expected;
  for (int number = 1; number <= 20; ++number) expected.append(record(number));
  EXPECT_EQ(await(appendInARowThenRewrite(*store_, identity, SecretBytes::copyOf(key_.view()))), expected);
  EXPECT_EQ(load(), (QList<Json>{record(30), record(22)}));
}

// What appends awaited in a row saw: each makes a batch of its own, written
// into the room of the batch before, whose outcome must not carry over.
struct InARow {
  // Flushes counted during the two appends marked later. Anything above 0 means that an earlier
  // batch's flush setting was reused.
  int laterFlushes = 0;
  QString failure;
  // The errors of records 5 and 6 joined together, empty when both went through.
  QString afterFailure;
};

QCoro::Task<InARow> appendInARowThroughAFailure(LocalStore& store, FaultyFileIo& files, QString identity,
                                                SecretBytes key) {
  InARow seen;
  co_await store.appendMessage(identity, "u1", "S1", key, StoreTest::record(1));
  const int flushes = files.flushes();
  co_await store.appendMessage(identity, "u1", "S1", key, StoreTest::record(2), LogFlush::later);
  co_await store.appendMessage(identity, "u1", "S1", key, StoreTest::record(3), LogFlush::later);
  seen.laterFlushes = files.flushes() - flushes;
  files.failWrite(1);
  try {
    co_await store.appendMessage(identity, "u1", "S1", key, StoreTest::record(4));
  } catch (const std::exception& failure) {
    // A handler may not contain co_await, so the text is only stored here and the run goes on
    // after the block.
    seen.failure = QString::fromUtf8(failure.what());
  }
  // Two more: the batches of a row take turns.
  for (int number = 5; number <= 6; ++number) {
    try {
      co_await store.appendMessage(identity, "u1", "S1", key, StoreTest::record(number));
    } catch (const std::exception& failure) {
      seen.afterFailure += QString::fromUtf8(failure.what());
    }
  }
  co_return seen;
}

TEST_F(MessageLogs, AppendsAwaitedInARowTakeNeitherTheFlushNorTheFailureOfTheOneBefore) {
  const InARow seen = await(appendInARowThroughAFailure(*store_, files_, identity, SecretBytes::copyOf(key_.view())));
  EXPECT_EQ(seen.laterFlushes, 0);
  EXPECT_TRUE(seen.failure.startsWith("append to")) << seen.failure.toStdString();
  EXPECT_EQ(seen.afterFailure.toStdString(), "");
  velaro::testing::LogCapture log;
  EXPECT_EQ(load(), (QList<Json>{record(1), record(2), record(3), record(5), record(6)}));
}

TEST_F(MessageLogs, AConversationAndAGroupOfOneAccountKeepSeparateLogs) {
  append(1);
  await(store_->appendMessage(identity, "u1", "g:S1", key_, record(2)));
  EXPECT_NE(logPath("S1"), logPath("g:S1"));
  EXPECT_EQ(load(), QList<Json>{record(1)});
  EXPECT_EQ(await(store_->loadMessages(identity, "u1", "g:S1", key_)), QList<Json>{record(2)});
}

TEST_F(MessageLogs, AnAppendAfterACutOffLineStartsOnANewLine) {
  append(1);
  append(2);
  // Cut as a crash in the middle of a write leaves it, the store gone.
  store_ = restarted();
  // The ten bytes cut off are the line feed and the last nine characters of record 2. The new
  // store has only the file to go by and must notice the missing line feed; otherwise record 3
  // would be glued to the rest of record 2 and both would be lost.
  QByteArray bytes = readFile(logPath());
  writeFile(logPath(), bytes.left(bytes.size() - 10));
  append(3);
  EXPECT_TRUE(readFile(logPath()).endsWith('\n'));
  velaro::testing::LogCapture log;
  EXPECT_EQ(load(), (QList<Json>{record(1), record(3)}));
  EXPECT_EQ(log.lines(), QStringList{"[relay] load messages: skipped 1 corrupt record(s), kept 2"});
}

TEST_F(MessageLogs, ALoneUnfinishedLineThatDoesNotOpenIsSkipped) {
  // Thirty characters without a line feed are all the file holds. They count as a skipped record,
  // not as a wrong key, so the load returns an empty list and does not throw.
  writeFile(logPath(), sealedLine(record(1)).left(30));
  velaro::testing::LogCapture log;
  EXPECT_EQ(load(), QList<Json>{});
  EXPECT_EQ(log.lines(), QStringList{"[relay] load messages: skipped 1 corrupt record(s), kept 0"});
}

TEST_F(MessageLogs, ALogSealedUnderAnotherKeyFailsToLoad) {
  append(1);
  append(2);
  // Both lines are whole, but neither opens. This has to be an error: an empty list would look
  // like a conversation without messages, and a rewrite based on it would discard the log.
  EXPECT_EQ(failureOf(store_->loadMessages(identity, "u1", "S1", key(9))), "解密失败");
}

TEST_F(MessageLogs, LinesAreReadOneByOne) {
  const struct {
    const char* what;
    QByteArray line;
    bool kept;
  } cases[] = {
      {"blank line", "   \t", false},
      {"carriage return before the line feed", sealedLine(record(7)) + "\r", true},
      {"standard base64 alphabet", sealedLine(record(7), QByteArray::Base64Encoding), true},
      {"padding missing", sealedLine(Json{{"i", 1}}, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
       false},
      {"a JSON array", sealedLine(Json::array({1, 2})), false},
      {"a JSON text", sealedLine(Json("text")), false},
      {"not base64", "!!!!", false},
      {"padding in the middle", QByteArray(sealedLine(record(7))).replace(8, 1, "="), false},
      {"padding only", "====", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The line under test stands between two good ones, so a reader that stops early or loses its
    // place would miss record 2.
    writeFile(logPath(), sealedLine(record(1)) + "\n" + c.line + "\n" + sealedLine(record(2)) + "\n");
    velaro::testing::LogCapture log;
    const QList<Json> loaded = load();
    if (c.kept) {
      EXPECT_EQ(loaded, (QList<Json>{record(1), record(7), record(2)}));
    } else {
      EXPECT_EQ(loaded, (QList<Json>{record(1), record(2)}));
    }
    // The records are opened over the log's own bytes: none overwrites a line still to be read.
    EXPECT_EQ(loadRecords(), loaded);
    // A blank line is passed over silently, while any other dropped line is reported. Both loads
    // above run under one capture, so a bad line gives 2 messages, one for each load.
    const bool counted = !c.kept && QByteArray(c.line).trimmed().size() > 0;
    EXPECT_EQ(log.lines().size(), counted ? 2 : 0);
  }
  // The padding case has padding to lose.
  EXPECT_TRUE(sealedLine(Json{{"i", 1}}).endsWith('='));
}

TEST_F(MessageLogs, ARewriteReplacesTheLogWithTheGivenRecords) {
  for (int number = 1; number <= 3; ++number) append(number);
  // The rewrite seals under the key it is given, here a new one, and keeps the order of its list:
  // 3 before 1, with 2 gone.
  await(store_->rewriteMessages(identity, "u1", "S1", key(2), {record(3), record(1)}));
  EXPECT_EQ(load(key(2)), (QList<Json>{record(3), record(1)}));

  // An empty list leaves an empty file, not a missing one, and loading it logs nothing.
  await(store_->rewriteMessages(identity, "u1", "S1", key_, {}));
  EXPECT_EQ(readFile(logPath()), QByteArray());
  velaro::testing::LogCapture log;
  EXPECT_EQ(load(), QList<Json>{});
  EXPECT_TRUE(log.lines().isEmpty());

  await(store_->deleteConversation(identity, "u1", "S1"));
  // The second delete finds no file and must still succeed.
  await(store_->deleteConversation(identity, "u1", "S1"));
  EXPECT_FALSE(QFileInfo::exists(logPath()));
}

TEST_F(MessageLogs, ALogThatCannotBeReadIsAnErrorAndIsKeptAsideByTheNextRewrite) {
  append(1);
  append(2);
  const QByteArray before = readFile(logPath());
  files_.failReadsOf(logPath());
  EXPECT_THROW(load(), FileError);

  // After the failed load the store cannot know what the file holds, so the rewrite moves it aside
  // before writing. Without that, a passing read error would cost records 1 and 2.
  await(store_->rewriteMessages(identity, "u1", "S1", key_, {record(3)}));
  files_.heal();
  EXPECT_EQ(load(), QList<Json>{record(3)});
  EXPECT_EQ(readFile(logPath() + ".unreadable"), before);

  // A second failure keeps both earlier logs.
  files_.failReadsOf(logPath());
  EXPECT_THROW(load(), FileError);
  await(store_->rewriteMessages(identity, "u1", "S1", key_, {record(4)}));
  EXPECT_TRUE(QFileInfo::exists(logPath() + ".unreadable"));
  EXPECT_TRUE(QFileInfo::exists(logPath() + ".unreadable2"));

  // A log that was read does not move.
  files_.heal();
  // This load succeeds and ends the earlier failure, so the next rewrite replaces the log without
  // setting it aside and the name ending in 3 stays unused.
  EXPECT_EQ(load(), QList<Json>{record(4)});
  await(store_->rewriteMessages(identity, "u1", "S1", key_, {record(5)}));
  EXPECT_FALSE(QFileInfo::exists(logPath() + ".unreadable3"));
}

TEST_F(MessageLogs, LinesAreBase64UrlWithTheirPadding) {
  // Texts of three lengths in a row give sealed records of every length modulo 3.
  for (const char* text : {"a", "ab", "abc"}) {
    await(store_->appendMessage(identity, "u1", "S1", key_, Json{{"text", text}}));
  }
  const QList<QByteArray> lines = readFile(logPath()).split('\n');
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines.last(), "");
  QSet<qsizetype> remainders;
  for (qsizetype i = 0; i < 3; ++i) {
    const auto decoded = QByteArray::fromBase64Encoding(lines[i], QByteArray::Base64UrlEncoding |
                                                                      QByteArray::AbortOnBase64DecodingErrors);
    ASSERT_TRUE(decoded);
    // Encoding the decoded bytes again must give the same characters, which pins both the alphabet
    // and the padding.
    EXPECT_EQ(decoded.decoded.toBase64(QByteArray::Base64UrlEncoding), lines[i]);
    remainders.insert(decoded.decoded.size() % 3);
  }
  EXPECT_EQ(remainders, (QSet<qsizetype>{0, 1, 2}));
}

// The encoder goes wide while enough bytes are left: every length around its
// steps, every digit, and lines already in the buffer kept.
TEST(LogLines, ALineIsTheBase64UrlOfItsBytesWithPaddingWhateverTheirLength) {
  const QByteArray digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  QByteArray lines = "earlier\n";
  QByteArray expected = lines;
  // The 128 digits stand for 96 bytes, a multiple of three, so the line needs no padding and has
  // to equal the digits themselves.
  QList<QByteArray> inputs{QByteArray::fromBase64(digits + digits, QByteArray::Base64UrlEncoding)};
  for (int length = 0; length <= 100; ++length) {
    QByteArray bytes(length, Qt::Uninitialized);
    // Spreads the values over the byte range and shifts them with the length. Length 2 gives the
    // bytes 14 and 165, which encode as DqU=, and length 0 gives an empty line.
    for (int i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 151 + length * 7) & 0xff);
    inputs.append(bytes);
  }
  for (const QByteArray& bytes : inputs) {
    appendEncodedLine(lines, bytes);
    expected += bytes.toBase64(QByteArray::Base64UrlEncoding) + '\n';
  }
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(lines.contains("earlier\n" + digits + digits + "\n"));
}

TEST_F(MessageLogs, AnAppendAfterARewriteOrADeleteGoesToTheNewFile) {
  append(1);
  await(store_->rewriteMessages(identity, "u1", "S1", key_, {record(2)}));
  // An append written through a handle to the replaced file could succeed and still be lost.
  // Record 3 in the load shows that it went to the file now at the path.
  append(3);
  EXPECT_EQ(load(), (QList<Json>{record(2), record(3)}));

  await(store_->deleteConversation(identity, "u1", "S1"));
  append(4);
  EXPECT_EQ(load(), QList<Json>{record(4)});

  await(store_->deleteIdentity(identity));
  store_->reopenIdentity(identity);
  append(5);
  EXPECT_EQ(load(), QList<Json>{record(5)});
  // A fresh store has nothing in memory, so record 5 must really be in the file.
  EXPECT_EQ(await(restarted()->loadMessages(identity, "u1", "S1", key_)), QList<Json>{record(5)});
}

TEST_F(MessageLogs, ADeleteHandedOverAfterAppendsLeavesNoLog) {
  append(1);
  std::vector<QCoro::Task<void>> steps;
  for (int number = 2; number <= 3; ++number)
    steps.push_back(store_->appendMessage(identity, "u1", "S1", key_, record(number)));
  steps.push_back(store_->deleteConversation(identity, "u1", "S1"));
  // The delete was handed over last, so records 2 and 3 must not be written after it; a late write
  // would bring the file back.
  for (QCoro::Task<void>& step : steps) await(std::move(step));
  EXPECT_FALSE(QFileInfo::exists(logPath()));
  append(4);
  EXPECT_EQ(load(), QList<Json>{record(4)});
}

TEST_F(MessageLogs, MoreConversationsThanLogsHeldOpenKeepEveryRecord) {
  const auto conversation = [](int number) { return "S" + QString::number(number); };
  for (int round = 0; round < 2; ++round) {
    for (int number = 0; number < 40; ++number) {
      // Number 3 gets records 30 and 31, so each record is unique and one in the wrong log would
      // show. In the second round a log is used again after 39 others.
      await(store_->appendMessage(identity, "u1", conversation(number), key_, record(number * 10 + round)));
    }
  }
  for (int number = 0; number < 40; ++number) {
    EXPECT_EQ(await(store_->loadMessages(identity, "u1", conversation(number), key_)),
              (QList<Json>{record(number * 10), record(number * 10 + 1)}));
  }
}

TEST_F(MessageLogs, AnAppendAfterAFailedOneStartsOnANewLine) {
  append(1);
  // Like the cut-off line above, but within one running store: the failed write leaves part of
  // record 2 behind, and the next append has to start on a new line. The one corrupt record
  // reported below is that part.
  files_.failWrite(1);
  EXPECT_TRUE(failureOf(store_->appendMessage(identity, "u1", "S1", key_, record(2))).startsWith("append to"));
  append(3);
  velaro::testing::LogCapture log;
  EXPECT_EQ(load(), (QList<Json>{record(1), record(3)}));
  EXPECT_EQ(log.lines(), QStringList{"[relay] load messages: skipped 1 corrupt record(s), kept 2"});
}

}  // namespace
}  // namespace velaro::app::testing
