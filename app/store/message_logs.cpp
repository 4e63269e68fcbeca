#include <exception>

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

QString logLabel(const QString& account, const QString& conversation) {
  return "msg\n" + account + "\n" + conversation;
}

// Both base64 alphabets; the padding must be there.
std::optional<QByteArray> decodeLine(QByteArray text) {
  if (text.size() % 4 != 0) return std::nullopt;
  text.replace('+', '-').replace('/', '_');
  auto decoded =
      QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) return std::nullopt;
  return std::move(decoded.decoded);
}

Json objectFromPlaintext(const QByteArray& plaintext) {
  std::optional<Json> parsed = models::parseJson(plaintext);
  if (!parsed) throw models::JsonError(models::JsonError::Kind::format, "not UTF-8 JSON");
  if (!parsed->is_object()) throw models::JsonError(models::JsonError::Kind::type, "not a JSON object");
  return std::move(*parsed);
}

}  // namespace

QString LocalStore::convName(const QString& account, const QString& conversation) {
  return "msg_" + fileNameHash(account + "\n" + conversation) + ".log";
}

QByteArray LocalStore::line(const QString& label, const SecretBytes& key, const Json& record) const {
  return cipher_.seal(key, label, models::jsonBytes(record)).toBase64(QByteArray::Base64UrlEncoding) + '\n';
}

QCoro::Task<void> LocalStore::appendMessage(QString identity, QString account, QString conversation,
                                            const SecretBytes& key, const Json& record) {
  const QString path = writeFile(identity, convName(account, conversation));
  const QByteArray bytes = line(logLabel(account, conversation), key, record);
  QCoro::Task<void> appending = queuedNow(path, [this, path, bytes] { files_.appendLine(path, bytes); });
  co_await std::move(appending);
}

QCoro::Task<QList<Json>> LocalStore::loadMessages(QString identity, QString account, QString conversation,
                                                  const SecretBytes& key) {
  const QString path = file(identity, convName(account, conversation));
  if (!pathExists(path)) co_return QList<Json>{};
  QByteArray bytes;
  try {
    bytes = files_.read(path);
  } catch (const FileError&) {
    unreadableLogs_.insert(path);
    throw;
  }
  unreadableLogs_.remove(path);

  const QString label = logLabel(account, conversation);
  QList<Json> kept;
  qsizetype complete = 0;
  qsizetype bad = 0;
  std::exception_ptr lastError;
  for (qsizetype start = 0; start < bytes.size();) {
    qsizetype end = bytes.indexOf('\n', start);
    const bool ended = end >= 0;
    if (!ended) end = bytes.size();
    const QByteArray piece = QByteArrayView(bytes).sliced(start, end - start).trimmed().toByteArray();
    start = end + 1;
    if (piece.isEmpty()) continue;
    if (ended) ++complete;
    try {
      const std::optional<QByteArray> sealed = decodeLine(piece);
      if (!sealed) throw models::JsonError(models::JsonError::Kind::format, "not base64");
      kept.append(objectFromPlaintext(cipher_.open(key, label, *sealed)));
    } catch (const std::exception&) {
      ++bad;
      lastError = std::current_exception();
    }
  }
  if (bad > 0) {
    if (kept.isEmpty() && complete > 0) std::rethrow_exception(lastError);
    relayLog(QStringLiteral("load messages: skipped %1 corrupt record(s), kept %2").arg(bad).arg(kept.size()));
  }
  co_return kept;
}

QCoro::Task<void> LocalStore::rewriteMessages(QString identity, QString account, QString conversation,
                                              const SecretBytes& key, const QList<Json>& records) {
  const QString path = writeFile(identity, convName(account, conversation));
  const QString label = logLabel(account, conversation);
  QByteArray text;
  for (const Json& record : records) text += line(label, key, record);
  QCoro::Task<void> writing = queuedNow(path, [this, path, text] {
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
  removeFile(path);
  unreadableLogs_.remove(path);
  co_return;
}

}  // namespace velaro::app
