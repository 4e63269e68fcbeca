#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <array>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <optional>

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

// The line of sealed bytes: base64url with its padding, then a line feed.
QByteArray encodeLine(const QByteArray& bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  const qsizetype whole = bytes.size() / 3 * 3;
  QByteArray text((bytes.size() + 2) / 3 * 4 + 1, Qt::Uninitialized);
  const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.constData());
  char* out = text.data();
  for (qsizetype i = 0; i < whole; i += 3) {
    const std::uint32_t group = std::uint32_t{in[i]} << 16 | std::uint32_t{in[i + 1]} << 8 | in[i + 2];
    *out++ = digits[group >> 18];
    *out++ = digits[group >> 12 & 63];
    *out++ = digits[group >> 6 & 63];
    *out++ = digits[group & 63];
  }
  if (const qsizetype rest = bytes.size() - whole; rest > 0) {
    const std::uint32_t group = std::uint32_t{in[whole]} << 16 | (rest == 2 ? std::uint32_t{in[whole + 1]} << 8 : 0);
    *out++ = digits[group >> 18];
    *out++ = digits[group >> 12 & 63];
    *out++ = rest == 2 ? digits[group >> 6 & 63] : '=';
    *out++ = '=';
  }
  *out = '\n';
  return text;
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

QByteArray LocalStore::line(const QString& label, const SecretBytes& key, const Json& record) const {
  return encodeLine(cipher_.seal(key, label, models::jsonBytes(record)));
}

const LocalStore::LogPlace& LocalStore::logPlace(const QString& identity, const QString& account,
                                                 const QString& conversation) {
  const QString key = identity + u'\n' + account + u'\n' + conversation;
  auto found = logPlaces_.constFind(key);
  if (found == logPlaces_.cend()) {
    found = logPlaces_.insert(
        key, LogPlace{file(identity, convName(account, conversation)), logLabel(account, conversation)});
  }
  return *found;
}

// The appends of one log that come before its batch is written join the
// batch: its first step writes all their lines with one flush, and each
// append completes only once its own batch is on the device.
QCoro::Task<void> LocalStore::appendMessage(QString identity, QString account, QString conversation,
                                            const SecretBytes& key, const Json& record) {
  checkLive(identity);
  const LogPlace place = logPlace(identity, account, conversation);
  const QString& path = place.path;
  std::shared_ptr<LogBatch> batch = openBatches_.value(path);
  // An open log or a batch waiting for it had the folder made already.
  if (!batch && !openLogs_.contains(path)) makeFolder(identityDir(identity));
  const QByteArray bytes = line(place.label, key, record);
  if (!batch) {
    batch = std::make_shared<LogBatch>();
    openBatches_.insert(path, batch);
  }
  batch->lines += bytes;
  QCoro::Task<void> appending = queues_.run(path, [this, path, batch]() -> QCoro::Task<void> {
    if (!batch->written) {
      // The appends of this turn of the event loop join the batch first.
      co_await LaterTurn{};
      writeBatch(path, *batch);
    }
    if (batch->failure) std::rethrow_exception(batch->failure);
    co_return;
  });
  co_await std::move(appending);
}

void LocalStore::writeBatch(const QString& path, LogBatch& batch) {
  if (openBatches_.value(path).get() == &batch) openBatches_.remove(path);
  batch.written = true;
  try {
    openLog(path).append(batch.lines);
  } catch (...) {
    closeLog(path);
    batch.failure = std::current_exception();
  }
  batch.lines.clear();
}

LineFile& LocalStore::openLog(const QString& path) {
  auto found = openLogs_.find(path);
  if (found == openLogs_.end()) {
    if (openLogs_.size() >= kOpenLogs) {
      openLogs_.erase(std::min_element(openLogs_.begin(), openLogs_.end(), [](const auto& a, const auto& b) {
        return a.second.lastUse < b.second.lastUse;
      }));
    }
    found = openLogs_.emplace(path, OpenLog{files_.openLines(path), 0}).first;
  }
  found->second.lastUse = ++logUses_;
  return *found->second.file;
}

void LocalStore::closeLog(const QString& path) { openLogs_.erase(path); }

void LocalStore::closeLogsIn(const QString& folder) {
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
  for (const Json& record : records) text += line(label, key, record);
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

QCoro::Task<void> LocalStore::deleteConversation(QString identity, QString account, QString conversation) {
  const QString path = file(identity, convName(account, conversation));
  closeLog(path);
  removeFile(path);
  unreadableLogs_.remove(path);
  co_return;
}

}  // namespace velaro::app
