#include <QCoreApplication>
#include <QMetaObject>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <coroutine>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

#include "models/json_error.h"
#include "runtime/log.h"
#include "store/file_error.h"
#include "store/file_name_hash.h"
#include "store/local_store.h"
#include "store/store_folders.h"

// Message logs: one line per record, the base64url (with padding) of the
// record's JSON sealed under the thread's history key. A damaged line costs
// one record, not the log.
namespace velaro::app {
namespace {

// Enough for the conversations in use at once; each costs a descriptor.
constexpr std::size_t kOpenLogs = 16;

// The batches, each with its own flush, that one write step writes before
// the event loop gets a turn: appends awaited one after the other follow
// each other without a turn each, and other events are not held up long.
constexpr int kBatchesInRow = 8;

QString logLabel(const QString& account, const QString& conversation) {
  return "msg\n" + account + "\n" + conversation;
}

// The value of a base64 digit of either alphabet, or -1.
constexpr std::array<std::int8_t, 256> base64Digits = [] {
  std::array<std::int8_t, 256> digits{};
  digits.fill(-1);
  for (int i = 0; i < 26; ++i) {
    digits['A' + i] = static_cast<std::int8_t>(i);
    digits['a' + i] = static_cast<std::int8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i) digits['0' + i] = static_cast<std::int8_t>(52 + i);
  digits['+'] = digits['-'] = 62;
  digits['/'] = digits['_'] = 63;
  return digits;
}();

// A digit's bits already at their place in a group of four, for each place,
// and a bit of its own for a byte that is no digit: a group is four look-ups
// put together.
constexpr std::uint32_t kNoDigit = 1U << 31;
constexpr std::array<std::array<std::uint32_t, 256>, 4> base64Places = [] {
  std::array<std::array<std::uint32_t, 256>, 4> places{};
  for (int place = 0; place < 4; ++place) {
    for (int byte = 0; byte < 256; ++byte) {
      const int digit = base64Digits[static_cast<std::size_t>(byte)];
      places[place][byte] = digit < 0 ? kNoDigit : static_cast<std::uint32_t>(digit) << (18 - 6 * place);
    }
  }
  return places;
}();

// The three bytes of four base64 digits, of which the last ones may be
// padding (zero digits); false when a byte is no digit.
bool decodeGroup(const std::uint8_t* in, int digits, char* out) {
  std::uint32_t group = base64Places[0][in[0]] | base64Places[1][in[1]];
  if (digits > 2) group |= base64Places[2][in[2]];
  if (digits > 3) group |= base64Places[3][in[3]];
  if ((group & kNoDigit) != 0) return false;
  out[0] = static_cast<char>(group >> 16);
  out[1] = static_cast<char>(group >> 8);
  out[2] = static_cast<char>(group);
  return true;
}

// Base64 of either alphabet with its padding, as a line holds it, decoded
// into the buffer, which every line of a log reuses; false for anything else.
// Four digits at a time, as loading a log decodes every line.
bool decodeLine(QByteArrayView text, QByteArray& bytes) {
  if (text.isEmpty() || text.size() % 4 != 0) return false;
  const qsizetype padding = text.endsWith("==") ? 2 : text.endsWith('=') ? 1 : 0;
  bytes.resize(text.size() / 4 * 3);
  const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());
  char* out = bytes.data();
  const qsizetype last = text.size() - 4;
  for (qsizetype i = 0; i < last; i += 4, out += 3) {
    if (!decodeGroup(in + i, 4, out)) return false;
  }
  // Padding stands for zero digits, in the last group only.
  if (!decodeGroup(in + last, 4 - static_cast<int>(padding), out)) return false;
  bytes.chop(padding);
  return true;
}

// The digits of base64url, two for each 12 bits: three bytes are two look-ups.
constexpr auto digitPairs = [] {
  constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::array<std::array<char, 2>, 4096> pairs{};
  for (std::size_t bits = 0; bits < pairs.size(); ++bits) pairs[bits] = {digits[bits >> 6], digits[bits & 63]};
  return pairs;
}();

// Appends the line of sealed bytes: base64url with its padding, then a line
// feed. The lines grow by doubling, as a batch collects many.
void appendEncodedLine(QByteArray& lines, const QByteArray& bytes) {
  const qsizetype start = lines.size();
  const qsizetype length = (bytes.size() + 2) / 3 * 4 + 1;
  if (lines.capacity() - start < length) lines.reserve(std::max(start + length, 2 * lines.capacity()));
  lines.resize(start + length);
  const qsizetype whole = bytes.size() / 3 * 3;
  const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.constData());
  char* out = lines.data() + start;
  qsizetype i = 0;
  // Two groups a step, read as one word while eight bytes are left.
  for (; i + 8 <= bytes.size(); i += 6) {
    const auto word = qFromBigEndian<std::uint64_t>(in + i);
    std::memcpy(out, digitPairs[word >> 52].data(), 2);
    std::memcpy(out + 2, digitPairs[word >> 40 & 0xfff].data(), 2);
    std::memcpy(out + 4, digitPairs[word >> 28 & 0xfff].data(), 2);
    std::memcpy(out + 6, digitPairs[word >> 16 & 0xfff].data(), 2);
    out += 8;
  }
  for (; i < whole; i += 3) {
    const std::uint32_t group = std::uint32_t{in[i]} << 16 | std::uint32_t{in[i + 1]} << 8 | in[i + 2];
    std::memcpy(out, digitPairs[group >> 12].data(), 2);
    std::memcpy(out + 2, digitPairs[group & 0xfff].data(), 2);
    out += 4;
  }
  if (const qsizetype rest = bytes.size() - whole; rest > 0) {
    const std::uint32_t group =
        std::uint32_t{in[whole]} << 16 | (rest == 2 ? std::uint32_t{in[whole + 1]} << 8 : 0);
    std::memcpy(out, digitPairs[group >> 12].data(), 2);
    out[2] = rest == 2 ? digitPairs[group & 0xfff][0] : '=';
    out[3] = '=';
    out += 4;
  }
  *out = '\n';
}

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

// Braces at both ends, as the JSON of every record has; read whole only
// when its thread is first used.
bool looksLikeObject(QByteArrayView text) {
  const QByteArrayView trimmed = text.trimmed();
  return trimmed.startsWith('{') && trimmed.endsWith('}');
}

}  // namespace

QString LocalStore::convName(const QString& account, const QString& conversation) const {
  return "msg_" + remembered(account + "\n" + conversation) + ".log";
}

void LocalStore::appendLine(QByteArray& lines, const QString& label, const SecretBytes& key,
                            const Json& record) const {
  appendEncodedLine(lines, cipher_.seal(key, label, models::jsonBytes(record)));
}

LocalStore::LogPlace& LocalStore::logPlace(const QString& identity, const QString& account,
                                           const QString& conversation) {
  // Appends mostly come in a row for one conversation.
  if (lastPlace_ && lastPlace_->key.identity == identity && lastPlace_->key.account == account &&
      lastPlace_->key.conversation == conversation) {
    return *lastPlace_;
  }
  LogKey key{identity, account, conversation};
  auto found = logPlaces_.find(key);
  if (found == logPlaces_.end()) {
    LogPlace place{key, file(identity, convName(account, conversation)), logLabel(account, conversation), nullptr};
    found = logPlaces_.insert(std::move(key), std::move(place));
  }
  lastPlace_ = &*found;
  return *found;
}

// The appends of one log that come before its write step gets to them join
// one batch, written with one flush; each append completes only once its own
// batch is on the device.
QCoro::Task<void> LocalStore::appendMessage(QString identity, QString account, QString conversation,
                                            const SecretBytes& key, const Json& record) {
  checkLive(identity);
  LogPlace& place = logPlace(identity, account, conversation);
  // An open log or a write step waiting for it had the folder made already.
  if (!writing(place) && !openLogs_.contains(place.path)) makeFolder(identityDir(identity));
  // A record that does not seal leaves the batch as it was.
  const std::shared_ptr<LogBatch> batch =
      batchWithLine(place, cipher_.seal(key, place.label, models::jsonBytes(record)));
  co_await BatchWaiter{*batch};
  if (batch->failure) std::rethrow_exception(batch->failure);
}

bool LocalStore::writing(const LogPlace& place) { return place.writer && place.writer->open; }

std::shared_ptr<LocalStore::LogBatch> LocalStore::batchWithLine(LogPlace& place, const QByteArray& sealed) {
  if (!writing(place)) {
    place.writer = std::make_shared<LogWriter>();
    openWriters_.insert(place.path, place.writer);
    // It runs on its own: each append awaits its batch instead.
    QCoro::Task<void> step = queues_.run(
        place.path, [this, path = place.path, writer = place.writer] { return writeLog(path, writer); });
  }
  std::shared_ptr<LogBatch>& batch = place.writer->next;
  if (!batch) batch = std::make_shared<LogBatch>();
  appendEncodedLine(batch->lines, sealed);
  return batch;
}

void LocalStore::BatchWaiter::await_suspend(std::coroutine_handle<> waiting) {
  append = waiting;
  (batch.last ? batch.last->next : batch.first) = this;
  batch.last = this;
}

QCoro::Task<void> LocalStore::writeLog(QString path, std::shared_ptr<LogWriter> writer) {
  // The appends of this turn of the event loop join the first batch.
  co_await LaterTurn{};
  for (int inRow = 1; writer->next; ++inRow) {
    // Each batch costs a flush; the event loop gets its turn now and then.
    if (inRow > kBatchesInRow) {
      co_await LaterTurn{};
      inRow = 1;
    }
    const std::shared_ptr<LogBatch> batch = std::exchange(writer->next, nullptr);
    writeBatch(path, *batch);
    // What those answered append next goes into the next batch of this step.
    for (BatchWaiter* waiter = batch->first; waiter;) {
      // Gone with its frame once resumed.
      BatchWaiter* const next = waiter->next;
      waiter->append.resume();
      waiter = next;
    }
  }
  if (writer->open) closeWriter(path);
}

void LocalStore::writeBatch(const QString& path, LogBatch& batch) {
  try {
    openLog(path).append(batch.lines);
  } catch (...) {
    closeLog(path);
    batch.failure = std::current_exception();
  }
  batch.lines = QByteArray();
}

void LocalStore::closeWriter(const QString& path) {
  if (openWriters_.isEmpty()) return;
  if (const std::shared_ptr<LogWriter> writer = openWriters_.take(path)) writer->open = false;
}

LineFile& LocalStore::openLog(const QString& path) {
  // A batch mostly goes to the log of the one before.
  if (!lastLog_ || lastLog_->first != path) {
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
  openLogs_.erase(path);
}

void LocalStore::closeLogsIn(const QString& folder) {
  lastLog_ = nullptr;
  const QString prefix = folder + u'/';
  std::erase_if(openLogs_, [&prefix](const auto& log) { return log.first.startsWith(prefix); });
}

models::MessageRecords LocalStore::readLog(const QString& identity, const QString& account,
                                          const QString& conversation, const SecretBytes& key,
                                          const std::function<void(QByteArrayView)>& keep) {
  const QString path = file(identity, convName(account, conversation));
  if (!pathExists(path)) return {};
  QByteArray bytes;
  try {
    bytes = files_.read(path);
  } catch (const FileError&) {
    unreadableLogs_.insert(path);
    throw;
  }
  unreadableLogs_.remove(path);

  // An opened record is shorter than its line, so the records written over
  // the log's bytes from their start never reach a line still to be read.
  const QByteArrayView text = bytes;
  models::MessageRecords kept(std::move(bytes));
  const QString label = logLabel(account, conversation);
  QByteArray sealed;
  qsizetype complete = 0;
  qsizetype bad = 0;
  std::exception_ptr lastError;
  for (qsizetype start = 0; start < text.size();) {
    qsizetype end = text.indexOf('\n', start);
    const bool ended = end >= 0;
    if (!ended) end = text.size();
    const QByteArrayView piece = text.sliced(start, end - start).trimmed();
    start = end + 1;
    if (piece.isEmpty()) continue;
    if (ended) ++complete;
    try {
      if (!decodeLine(piece, sealed)) throw models::JsonError(models::JsonError::Kind::format, "not base64");
      const QByteArray record = cipher_.open(key, label, sealed);
      keep(record);
      kept.append(record);
    } catch (const std::exception&) {
      ++bad;
      lastError = std::current_exception();
    }
  }
  if (bad > 0) {
    if (kept.isEmpty() && complete > 0) std::rethrow_exception(lastError);
    relayLog(QStringLiteral("load messages: skipped %1 corrupt record(s), kept %2").arg(bad).arg(kept.size()));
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
  co_return readLog(identity, account, conversation, key, [](QByteArrayView plaintext) {
    if (!looksLikeObject(plaintext)) throw models::JsonError(models::JsonError::Kind::type, "not a JSON object");
  });
}

QCoro::Task<void> LocalStore::rewriteMessages(QString identity, QString account, QString conversation,
                                              const SecretBytes& key, const QList<Json>& records) {
  const QString path = writeFile(identity, convName(account, conversation));
  const QString label = logLabel(account, conversation);
  QByteArray text;
  for (const Json& record : records) appendLine(text, label, key, record);
  QCoro::Task<void> writing = queuedNow(path, [this, path, text] {
    closeLog(path);
    keepUnreadableAside(path);
    atomicWrite(path, text);
  });
  co_await std::move(writing);
}

void LocalStore::keepUnreadableAside(const QString& path) {
  if (!unreadableLogs_.contains(path)) return;
  if (pathExists(path)) {
    QString aside = path + ".unreadable";
    for (int number = 2; pathExists(aside); ++number) aside = path + ".unreadable" + QString::number(number);
    files_.rename(path, aside);
    relayLog("message log could not be read, kept aside as " + aside.section('/', -1));
  }
  unreadableLogs_.remove(path);
}

// Queued behind the log's pending appends, so that none of them writes the
// log again after it is gone.
QCoro::Task<void> LocalStore::deleteConversation(QString identity, QString account, QString conversation) {
  const QString path = file(identity, convName(account, conversation));
  QCoro::Task<void> deleting = queuedNow(path, [this, path] {
    closeLog(path);
    removeFile(path);
    unreadableLogs_.remove(path);
  });
  co_await std::move(deleting);
}

}  // namespace velaro::app
