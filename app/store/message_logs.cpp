#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

#include "models/json_error.h"
#include "models/message_json.h"
#include "runtime/log.h"
#include "store/file_error.h"
#include "store/file_name_hash.h"
#include "store/local_store.h"
#include "store/log_lines.h"
#include "store/log_names.h"
#include "store/log_pages.h"
#include "store/store_folders.h"

// Message logs: one line per record, the base64url (with padding) of the
// record's JSON sealed under the thread's history key. A damaged line costs
// one record, not the log. Beside each log, its summary (LogSummary), sealed
// under the same key.
namespace velaro::app {
namespace {

// Enough for the conversations in use at once; each costs a descriptor.
constexpr std::size_t kOpenLogs = 16;

// The batches, each with its own flush, that one write step writes before
// the event loop gets a turn: appends awaited one after the other follow
// each other without a turn each, and other events are not held up long.
constexpr int kBatchesInRow = 8;

// The lines' room a written batch keeps for the next one of its write step.
constexpr qsizetype kKeptBatchBytes = 64 * 1024;

QString summaryLabel(const QString& account, const QString& conversation) {
  return "msg summary\n" + account + "\n" + conversation;
}

// "msg_….sum" beside "msg_….log".
QString summaryPathOf(const QString& logPath) { return logPath.chopped(4) + ".sum"; }

// Resumes the awaiting coroutine on a later turn of the event loop.
struct LaterTurn {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
  }
  void await_resume() const noexcept {}
};

Json objectFromPlaintext(QByteArrayView plaintext) {
  std::optional<Json> parsed = models::parseJson(plaintext);
  if (!parsed) throw models::JsonError(models::JsonError::Kind::format, "not UTF-8 JSON");
  if (!parsed->is_object()) throw models::JsonError(models::JsonError::Kind::type, "not a JSON object");
  return std::move(*parsed);
}

QCoro::Task<void> awaited(LocalStore::LineAppend append) { co_await std::move(append); }

// Equal texts, known at once when they share their bytes, as a log's path
// and names asked for again mostly do.
bool sameText(const QString& a, const QString& b) {
  return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

void refuseUnlikeRecord(QByteArrayView plaintext) {
  if (!looksLikeRecord(plaintext)) throw models::JsonError(models::JsonError::Kind::type, "not a JSON object");
}

QString namesLabel(const QString& account, const QString& conversation) {
  return "msg names\n" + account + "\n" + conversation;
}

// The names of the log, made when first needed.
std::shared_ptr<LogNames>& namesOf(std::unordered_map<QString, std::shared_ptr<LogNames>>& all, FileIo& files,
                                   const QString& path, const QString& account, const QString& conversation,
                                   const std::shared_ptr<QSet<QString>>& unreadable) {
  std::shared_ptr<LogNames>& names = all[path];
  if (!names) {
    names = std::make_shared<LogNames>(files, path, logLabel(account, conversation),
                                       namesLabel(account, conversation), unreadable);
  }
  return names;
}

// Replaces the file beside a log with the sealed bytes, not flushed: a file
// that a crash cut short does not open, and one older than its log is caught
// up or made anew, both when it is next read.
void replaceUnflushed(FileIo& files, const QString& path, const QByteArray& sealed) {
  const QString temporary = path + ".tmp";
  files.writeUnflushed(temporary, sealed);
  files.rename(temporary, path);
}

void logSkipped(qsizetype bad, qsizetype kept) {
  relayLog(QStringLiteral("load messages: skipped %1 corrupt record(s), kept %2").arg(bad).arg(kept));
}

}  // namespace

QString LocalStore::convName(const QString& account, const QString& conversation) const {
  return "msg_" + remembered(account + "\n" + conversation) + ".log";
}

LocalStore::LogPlace& LocalStore::logPlace(const QString& identity, const QString& account,
                                           const QString& conversation) {
  // Appends mostly come in a row for one conversation.
  if (lastPlace_ && sameText(lastPlace_->key.identity, identity) &&
      sameText(lastPlace_->key.account, account) && sameText(lastPlace_->key.conversation, conversation)) {
    return *lastPlace_;
  }
  LogKey key{identity, account, conversation};
  auto found = logPlaces_.find(key);
  if (found == logPlaces_.end()) {
    LogPlace place{key, file(identity, convName(account, conversation)), logLabel(account, conversation), nullptr};
    // A log that is not there yet is summed up from its first line.
    if (!summaries_.contains(place.path) && !pathExists(place.path)) summaries_[place.path] = KnownSummary{};
    found = logPlaces_.insert(std::move(key), std::move(place));
  }
  lastPlace_ = &*found;
  return *found;
}

// The appends of one log that come before its write step gets to them join
// one batch, written with one flush; each append completes only once its own
// batch is on the device.
QCoro::Task<void> LocalStore::appendMessage(QString identity, QString account, QString conversation,
                                            const SecretBytes& key, const Json& record, LogFlush flush) {
  checkLive(identity);
  QByteArray plaintext = models::jsonBytes(record);
  const models::KeyRole role = models::keyRoleOf(record, plaintext);
  co_await appendRecord(identity, account, conversation, key, std::move(plaintext), role, flush);
}

LocalStore::LineAppend LocalStore::appendMessage(const QString& identity, const QString& account,
                                                 const QString& conversation, const SecretBytes& key,
                                                 const models::Message& message, LogFlush flush) {
  // As a task would, it fails when awaited.
  try {
    checkLive(identity);
    return appendRecord(identity, account, conversation, key, models::messageJsonText(message),
                        models::keyRoleOf(message), flush);
  } catch (...) {
    return LineAppend(std::current_exception());
  }
}

LocalStore::LineAppend LocalStore::appendRecord(const QString& identity, const QString& account,
                                                const QString& conversation, const SecretBytes& key,
                                                QByteArray plaintext, models::KeyRole role, LogFlush flush) {
  LogPlace& place = logPlace(identity, account, conversation);
  // An open log or a write step waiting for it had the folder made already.
  if (!writing(place) && !openLogs_.contains(place.path)) makeFolder(identityDir(identity));
  // A record that does not seal leaves the batch as it was.
  const QByteArray sealed = cipher_.seal(key, place.label, plaintext);
  return LineAppend(batchWithLine(place, sealed, std::move(plaintext), role, flush));
}

bool LocalStore::writing(const LogPlace& place) { return place.writer && place.writer->open; }

std::shared_ptr<LocalStore::LogBatch> LocalStore::batchWithLine(LogPlace& place, const QByteArray& sealed,
                                                                QByteArray plaintext, models::KeyRole role,
                                                                LogFlush flush) {
  if (!writing(place)) {
    place.writer = std::make_shared<LogWriter>();
    place.writer->key = place.key;
    openWriters_.insert(place.path, place.writer);
    // It runs on its own: each append awaits its batch instead.
    QCoro::Task<void> step = queues_.run(
        place.path, [this, path = place.path, writer = place.writer] { return writeLog(path, writer); });
  }
  std::shared_ptr<LogBatch>& batch = place.writer->next;
  if (!batch) batch = place.writer->spare ? std::exchange(place.writer->spare, nullptr) : std::make_shared<LogBatch>();
  batch->lastLineAt = batch->lines.size();
  appendEncodedLine(batch->lines, sealed);
  batch->summary.add(batch->lastLineAt, std::move(plaintext), role);
  if (flush == LogFlush::now) batch->flush = true;
  return batch;
}

bool LocalStore::LineAppend::await_ready() const noexcept { return !batch_ || batch_->written; }

void LocalStore::LineAppend::await_suspend(std::coroutine_handle<> waiting) {
  waiting_ = waiting;
  (batch_->last ? batch_->last->next_ : batch_->first) = this;
  batch_->last = this;
}

void LocalStore::LineAppend::await_resume() const {
  if (failure_) std::rethrow_exception(failure_);
  if (batch_ && batch_->failure) std::rethrow_exception(batch_->failure);
}

LocalStore::LineAppend::operator QCoro::Task<void>() && { return awaited(std::move(*this)); }

QCoro::Task<void> LocalStore::writeLog(QString path, std::shared_ptr<LogWriter> writer) {
  // The appends of this turn of the event loop join the first batch.
  co_await LaterTurn{};
  for (int inRow = 1; writer->next; ++inRow) {
    // Each batch costs a flush; the event loop gets its turn now and then.
    if (inRow > kBatchesInRow) {
      co_await LaterTurn{};
      inRow = 1;
    }
    std::shared_ptr<LogBatch> batch = std::exchange(writer->next, nullptr);
    writeBatch(path, *writer, *batch);
    batch->written = true;
    // What those answered append next goes into the next batch of this step.
    for (LineAppend* waiter = batch->first; waiter;) {
      // Gone with its frame once resumed.
      LineAppend* const next = waiter->next_;
      waiter->waiting_.resume();
      waiter = next;
    }
    if (batch.use_count() == 1) {
      batch->reuse();
      writer->spare = std::move(batch);
    }
  }
  if (writer->open) closeWriter(path);
}

void LocalStore::writeBatch(const QString& path, LogWriter& writer, LogBatch& batch) {
  try {
    const qint64 start = openLog(path).append(batch.lines, batch.flush);
    // A flush takes the lines that waited for one along.
    if (batch.flush) {
      unflushedLogs_.remove(path);
      ++logsNoLongerUnflushed_;
    } else if (writer.waitingSince != logsNoLongerUnflushed_) {
      unflushedLogs_.insert(path, writer.key);
      writer.waitingSince = logsNoLongerUnflushed_;
    }
    summedUp(path, start, batch);
  } catch (...) {
    closeLog(path);
    forgetSummary(path);
    batch.failure = std::current_exception();
  }
}

void LocalStore::LogBatch::reuse() {
  // A batch of many appends may have grown large.
  if (lines.capacity() > kKeptBatchBytes) {
    lines = QByteArray();
  } else {
    lines.resize(0);
  }
  summary.clear();
  lastLineAt = 0;
  flush = false;
  written = false;
  first = last = nullptr;
  failure = nullptr;
}

void LocalStore::summedUp(const QString& path, qint64 start, LogBatch& batch) {
  // A batch mostly goes to the log of the one before.
  if (!lastSummary_ || !sameText(lastSummary_->first, path)) {
    const auto found = summaries_.find(path);
    if (found == summaries_.end()) return;
    lastSummary_ = &*found;
  }
  auto* const known = lastSummary_;
  if (!known->second.summary) return;
  // Lines that do not follow those summed up (the file was changed by someone
  // else): the summary is made anew when the log is next loaded.
  if (known->second.summary->coverage().end() != start) {
    forgetSummary(path);
    return;
  }
  known->second.summary->extend(batch.summary, start);
  // The batch's bytes are reused: its lines are taken or copied.
  known->second.summary->coverage().coverLastOf(start + batch.lines.size(), start + batch.lastLineAt,
                                                batch.lines, batch.lastLineAt);
  known->second.changed = true;
}

void LocalStore::forgetSummary(const QString& path) {
  if (const auto known = summaries_.find(path); known != summaries_.end()) known->second.summary.reset();
}

void LocalStore::closeWriter(const QString& path) {
  if (openWriters_.isEmpty()) return;
  if (const std::shared_ptr<LogWriter> writer = openWriters_.take(path)) writer->open = false;
}

LineFile& LocalStore::openLog(const QString& path) {
  // A batch mostly goes to the log of the one before.
  if (!lastLog_ || !sameText(lastLog_->first, path)) {
    auto found = openLogs_.find(path);
    if (found == openLogs_.end()) {
      if (openLogs_.size() >= kOpenLogs) {
        const QString oldest =
            std::min_element(openLogs_.begin(), openLogs_.end(), [](const auto& a, const auto& b) {
              return a.second.lastUse < b.second.lastUse;
            })->first;
        closeLog(oldest);
      }
      found = openLogs_.emplace(path, OpenLog{files_.openLines(path), 0}).first;
    }
    lastLog_ = &*found;
  }
  lastLog_->second.lastUse = ++logUses_;
  return *lastLog_->second.file;
}

void LocalStore::closeLog(const QString& path) {
  lastLog_ = nullptr;
  const auto found = openLogs_.find(path);
  if (found == openLogs_.end()) return;
  flushOpenLog(path, *found->second.file);
  openLogs_.erase(found);
}

void LocalStore::closeLogsIn(const QString& folder) {
  lastLog_ = nullptr;
  const QString prefix = folder + u'/';
  std::erase_if(openLogs_, [this, &prefix](const auto& log) {
    if (!log.first.startsWith(prefix)) return false;
    flushOpenLog(log.first, *log.second.file);
    return true;
  });
  const auto inFolder = [&prefix](QHash<QString, LogKey>::iterator log) { return log.key().startsWith(prefix); };
  unflushedLogs_.removeIf(inFolder);
  ++logsNoLongerUnflushed_;
  lostLogs_.removeIf(inFolder);
  lastSummary_ = nullptr;
  std::erase_if(summaries_, [&prefix](const auto& log) { return log.first.startsWith(prefix); });
  std::erase_if(logNames_, [&prefix](const auto& log) { return log.first.startsWith(prefix); });
}

QCoro::Task<QList<LocalStore::LogKey>> LocalStore::flushLogs() {
  const QList<QString> paths = unflushedLogs_.keys();
  for (const QString& path : paths) {
    QCoro::Task<void> flushing = queues_.run(path, [this, path] { return flushLog(path); });
    co_await std::move(flushing);
  }
  co_return lostLogs_.values();
}

QCoro::Task<void> LocalStore::flushLog(QString path) {
  // Closed since, or flushed with a later batch.
  if (const auto found = openLogs_.find(path); found != openLogs_.end()) flushOpenLog(path, *found->second.file);
  co_return;
}

void LocalStore::flushOpenLog(const QString& path, LineFile& file) {
  const auto waiting = unflushedLogs_.find(path);
  if (waiting == unflushedLogs_.end()) return;
  const LogKey key = waiting.value();
  unflushedLogs_.erase(waiting);
  ++logsNoLongerUnflushed_;
  try {
    file.flush();
  } catch (const std::exception& failure) {
    relayLog(QStringLiteral("message log flush failed: ") + QString::fromUtf8(failure.what()));
    lostLogs_.insert(path, key);
    forgetSummary(path);
  }
}

void LocalStore::forgetUnflushed(const QString& path) {
  unflushedLogs_.remove(path);
  ++logsNoLongerUnflushed_;
  lostLogs_.remove(path);
}

QByteArray LocalStore::readWholeLog(const QString& path) {
  try {
    QByteArray bytes = files_.read(path);
    unreadableLogs_->remove(path);
    return bytes;
  } catch (const FileError&) {
    unreadableLogs_->insert(path);
    throw;
  }
}

models::MessageRecords LocalStore::readLog(const QString& identity, const QString& account,
                                          const QString& conversation, const SecretBytes& key,
                                          const std::function<void(QByteArrayView)>& keep) {
  const QString path = file(identity, convName(account, conversation));
  if (!pathExists(path)) return {};
  QByteArray bytes = readWholeLog(path);
  // An opened record is shorter than its line, so the records written over
  // the log's bytes from their start never reach a line still to be read.
  const QByteArrayView text = bytes;
  models::MessageRecords kept(std::move(bytes));
  const OpenedLines opened =
      openLines(text, cipher_, key, logLabel(account, conversation), [&](qsizetype, const QByteArray& record) {
        keep(record);
        kept.append(record);
      });
  if (opened.bad > 0) {
    if (kept.isEmpty() && opened.complete > 0) std::rethrow_exception(opened.lastError);
    logSkipped(opened.bad, kept.size());
  }
  kept.squeeze();
  return kept;
}

QCoro::Task<QList<Json>> LocalStore::loadMessages(QString identity, QString account, QString conversation,
                                                  const SecretBytes& key) {
  QList<Json> kept;
  readLog(identity, account, conversation, key,
          [&](QByteArrayView plaintext) { kept.append(objectFromPlaintext(plaintext)); });
  co_return kept;
}

QCoro::Task<models::MessageRecords> LocalStore::loadMessageRecords(QString identity, QString account,
                                                                   QString conversation, const SecretBytes& key) {
  co_return readLog(identity, account, conversation, key, refuseUnlikeRecord);
}

LogSummary LocalStore::sumUp(QByteArrayView text, const SecretBytes& key, const QString& label, bool whole) {
  // Only whole lines: a piece after the last line feed is read again with
  // the lines appended after it.
  const qsizetype covered = text.lastIndexOf('\n') + 1;
  LogSummary summary;
  qsizetype kept = 0;
  const OpenedLines opened = openLines(text, cipher_, key, label, [&](qsizetype at, const QByteArray& record) {
    refuseUnlikeRecord(record);
    ++kept;
    if (at < covered) summary.add(at, record, models::keyRoleOf(record));
  });
  if (opened.bad > 0) {
    // The whole log sealed under another key (its previous one) fails.
    if (whole && kept == 0 && opened.complete > 0) std::rethrow_exception(opened.lastError);
    logSkipped(opened.bad, kept);
  }
  if (covered > 0) {
    const qsizetype lastLineAt = text.lastIndexOf('\n', covered - 2) + 1;
    summary.coverage().cover(covered, lastLineAt, text.sliced(lastLineAt, covered - lastLineAt).toByteArray());
  }
  return summary;
}

std::optional<LogSummary> LocalStore::readSummary(const QString& path, const SecretBytes& key, const QString& label,
                                                  qint64 logSize, const QString& logPath) {
  if (!pathExists(path)) return std::nullopt;
  std::optional<LogSummary> summary;
  try {
    summary = LogSummary::decode(cipher_.open(key, label, files_.read(path)));
    // It fits when the log still has the last line it covered where it was.
    if (summary && !summary->coverage().fits(files_, logPath, logSize)) {
      summary.reset();
    }
  } catch (const std::exception&) {
    summary.reset();
  }
  if (!summary) relayLog(QStringLiteral("message log summary does not fit its log, made anew"));
  return summary;
}

QCoro::Task<LoadedLog> LocalStore::loadLog(QString identity, QString account, QString conversation,
                                           const SecretBytes& key) {
  const QString path = file(identity, convName(account, conversation));
  const QString label = logLabel(account, conversation);
  LoadedLog loaded;
  const std::shared_ptr<LogNames>& names = namesOf(logNames_, files_, path, account, conversation, unreadableLogs_);
  if (!pathExists(path)) {
    summaries_[path] = KnownSummary{};
    loaded.older = std::make_unique<LogPages>(files_, path, label, 0, 0, unreadableLogs_, names);
    co_return loaded;
  }
  qint64 size = 0;
  try {
    size = files_.size(path);
  } catch (const FileError&) {
    unreadableLogs_->insert(path);
    throw;
  }
  KnownSummary known;
  known.summary = readSummary(summaryPathOf(path), key, summaryLabel(account, conversation), size, path);
  if (!known.summary) {
    known.summary = sumUp(readWholeLog(path), key, label, true);
    known.changed = true;
  } else if (const qint64 end = known.summary->coverage().end(); end < size) {
    // The lines appended since it was written.
    QByteArray tail;
    try {
      tail = files_.readRange(path, end, size - end);
    } catch (const FileError&) {
      unreadableLogs_->insert(path);
      throw;
    }
    const LogSummary appended = sumUp(tail, key, label, false);
    known.changed = appended.coverage().end() > 0;
    known.summary->extend(appended, end);
  }
  loaded.key = known.summary->keyRecords();
  loaded.older =
      std::make_unique<LogPages>(files_, path, label, size, known.summary->count(), unreadableLogs_, names);
  summaries_[path] = std::move(known);
  co_return loaded;
}

QCoro::Task<void> LocalStore::saveLogSummary(QString identity, QString account, QString conversation,
                                             const SecretBytes& key) {
  const QString path = file(identity, convName(account, conversation));
  const auto known = summaries_.find(path);
  const bool summaryChanged = known != summaries_.end() && known->second.summary && known->second.changed;
  const auto names = logNames_.find(path);
  std::optional<QByteArray> namesPlain;
  if (names != logNames_.end()) namesPlain = names->second->takeChanged();
  if (!summaryChanged && !namesPlain) co_return;
  checkLive(identity);
  // Sealed now: the key is not kept.
  std::optional<QByteArray> summary;
  if (summaryChanged) {
    summary = cipher_.seal(key, summaryLabel(account, conversation), known->second.summary->encode());
    known->second.changed = false;
  }
  std::shared_ptr<LogNames> named;
  std::optional<QByteArray> sealedNames;
  if (namesPlain) {
    named = names->second;
    sealedNames = cipher_.seal(key, named->label(), *namesPlain);
  }
  std::exception_ptr failure;
  try {
    if (summary) {
      const QString target = summaryPathOf(path);
      QCoro::Task<void> writing =
          queuedNow(target, [this, target, sealed = *summary] { replaceUnflushed(files_, target, sealed); });
      co_await std::move(writing);
    }
    if (sealedNames) {
      const QString target = named->path();
      QCoro::Task<void> writing =
          queuedNow(target, [this, target, sealed = *sealedNames] { replaceUnflushed(files_, target, sealed); });
      co_await std::move(writing);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  // Written at the next save.
  if (const auto again = summaries_.find(path); summary && again != summaries_.end() && again->second.summary)
    again->second.changed = true;
  if (named) named->keepChanged();
  std::rethrow_exception(failure);
}

QCoro::Task<void> LocalStore::rewriteMessages(QString identity, QString account, QString conversation,
                                              const SecretBytes& key, const QList<Json>& records) {
  const QString path = writeFile(identity, convName(account, conversation));
  const QString label = logLabel(account, conversation);
  QByteArray text;
  LogSummary summary;
  QList<QByteArray> plaintexts;
  plaintexts.reserve(records.size());
  qsizetype lastLineAt = 0;
  for (const Json& record : records) {
    QByteArray plaintext = models::jsonBytes(record);
    const models::KeyRole role = models::keyRoleOf(record, plaintext);
    lastLineAt = text.size();
    appendEncodedLine(text, cipher_.seal(key, label, plaintext));
    plaintexts.append(plaintext);
    summary.add(lastLineAt, std::move(plaintext), role);
  }
  if (!text.isEmpty()) summary.coverage().cover(text.size(), lastLineAt, text.sliced(lastLineAt));
  QCoro::Task<void> writing = queuedNow(path, [this, path, account, conversation, text, summary, plaintexts] {
    closeLog(path);
    keepUnreadableAside(path);
    atomicWrite(path, text);
    forgetUnflushed(path);
    summaries_[path] = KnownSummary{summary, true};
    namesOf(logNames_, files_, path, account, conversation, unreadableLogs_)->rewritten(plaintexts, summary.coverage());
  });
  co_await std::move(writing);
}

void LocalStore::keepUnreadableAside(const QString& path) {
  if (!unreadableLogs_->contains(path)) return;
  if (pathExists(path)) {
    QString aside = path + ".unreadable";
    for (int number = 2; pathExists(aside); ++number) aside = path + ".unreadable" + QString::number(number);
    files_.rename(path, aside);
    relayLog("message log could not be read, kept aside as " + aside.section('/', -1));
  }
  unreadableLogs_->remove(path);
}

// Queued behind the log's pending appends, so that none of them writes the
// log again after it is gone.
QCoro::Task<void> LocalStore::deleteConversation(QString identity, QString account, QString conversation) {
  const QString path = file(identity, convName(account, conversation));
  QCoro::Task<void> deleting = queuedNow(path, [this, path] {
    forgetUnflushed(path);
    closeLog(path);
    removeFile(path);
    removeFile(summaryPathOf(path));
    removeFile(namesPathOf(path));
    summaries_[path] = KnownSummary{};
    if (const auto names = logNames_.find(path); names != logNames_.end()) names->second->cleared();
    unreadableLogs_->remove(path);
  });
  co_await std::move(deleting);
}

}  // namespace velaro::app
