/*
 * Answers whether a log may hold a message id or media address by looking up a hash in a sorted
 * list, so a miss is certain while a hit may be a collision. The first question loads the list:
 * the names file is taken if it still fits the log, the lines after its coverage are opened and
 * added, and the result is sorted. A rewrite or clearing of the log replaces the list directly.
 * Whoever saves it calls takeChanged, which hands out the plain bytes once per change.
 */
#include "store/log_names.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>
#include <string_view>

#include "models/json_codec.h"
#include "runtime/log.h"
#include "store/file_error.h"
#include "store/log_lines.h"
#include "store/store_folders.h"

namespace velaro::app {
namespace {

constexpr quint32 kNamesVersion = 1;
constexpr char kId = 'i';
constexpr char kUrl = 'u';

// FNV-1a of the kind and the UTF-8 bytes: the same on every machine, as the
// hashes are kept on disk. A collision only costs a needless read.
quint64 nameHash(char kind, QByteArrayView value) {
  quint64 hash = 14695981039346656037ULL;
  const auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  };
  // The kind goes in first, so an id and an address with the same text get different hashes.
  mix(static_cast<unsigned char>(kind));
  for (const char byte : value) mix(static_cast<unsigned char>(byte));
  return hash;
}

// The string values of every key of the name in the record's JSON; a quote
// inside a JSON string is always escaped, so the key is found only where it
// is a key (in the record or an object in it: more names only cost reads).
void addValuesOf(std::string_view record, std::string_view quotedKey, char kind, std::vector<quint64>& hashes) {
  for (std::size_t at = record.find(quotedKey); at != record.npos; at = record.find(quotedKey, at + 1)) {
    const std::size_t start = at + quotedKey.size();
    std::size_t end = start;
    bool escaped = false;
    while (end < record.size() && record[end] != '"') {
      escaped = escaped || record[end] == '\\';
      // A backslash takes the next byte with it, so an escaped quote does not end the value. A
      // backslash as the last byte moves the end past the record, which the check below catches.
      end += record[end] == '\\' ? 2 : 1;
    }
    if (end >= record.size()) return;
    std::string value(record.substr(start, end - start));
    if (escaped) {
      // What the escapes stand for, as the message holds it.
      const std::optional<models::Json> parsed = models::parseJson("\"" + QByteArray::fromStdString(value) + "\"");
      if (!parsed || !parsed->is_string()) continue;
      value = parsed->get<std::string>();
    }
    hashes.push_back(nameHash(kind, QByteArrayView(value.data(), static_cast<qsizetype>(value.size()))));
  }
}

void addNamesOf(QByteArrayView record, std::vector<quint64>& hashes) {
  const std::string_view text(record.data(), static_cast<std::size_t>(record.size()));
  addValuesOf(text, "\"id\":\"", kId, hashes);
  addValuesOf(text, "\"url\":\"", kUrl, hashes);
}

void sortUnique(std::vector<quint64>& hashes) {
  std::ranges::sort(hashes);
  hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
}

}  // namespace

// Drops the four characters of ".log", so the path must end in an extension of that length.
QString namesPathOf(const QString& logPath) { return logPath.chopped(4) + ".names"; }

// The names path is made from the member, as the parameter has been moved from by then; logPath_
// must therefore stay declared before path_.
LogNames::LogNames(FileIo& files, QString logPath, QString logLabel, QString label,
                   std::weak_ptr<QSet<QString>> unreadable)
    : files_(files),
      logPath_(std::move(logPath)),
      logLabel_(std::move(logLabel)),
      path_(namesPathOf(logPath_)),
      label_(std::move(label)),
      unreadable_(std::move(unreadable)) {}

bool LogNames::mayHoldId(const SecretBytes& key, QStringView id) { return mayHold(key, nameHash(kId, id.toUtf8())); }

bool LogNames::mayNameUrl(const SecretBytes& key, QStringView url) {
  return mayHold(key, nameHash(kUrl, url.toUtf8()));
}

bool LogNames::mayHold(const SecretBytes& key, quint64 hash) {
  if (!tried_) load(key);
  // Without names, after a failed load, the answer is true: the caller then reads the log rather
  // than missing a message.
  return !names_ || std::ranges::binary_search(names_->hashes, hash);
}

void LogNames::load(const SecretBytes& key) {
  // Set before anything can throw, so a failed load is not repeated at each question; only
  // rewritten or cleared brings names after that.
  tried_ = true;
  try {
    if (!pathExists(logPath_)) {
      names_ = Names{};
      return;
    }
    const qint64 size = files_.size(logPath_);
    std::optional<Names> names = readFile(key, size);
    // An unusable names file leaves a coverage that ends at 0, so the whole log is read below.
    if (!names) names = Names{};
    // The lines after those it was made from; all of them for a new one.
    if (const qint64 end = names->coverage.end(); end < size) {
      // With a coverage up to 900 and a log of 1200 bytes, only the 300 bytes from 900 are read.
      addLines(*names, key, files_.readRange(logPath_, end, size - end), end);
      changed_ = true;
    }
    sortUnique(names->hashes);
    names_ = std::move(names);
  } catch (const FileError& failure) {
    if (const std::shared_ptr<QSet<QString>> marks = unreadable_.lock()) marks->insert(logPath_);
    relayLog("message log names could not be read: " + QString::fromUtf8(failure.what()));
  }
}

std::optional<LogNames::Names> LogNames::readFile(const SecretBytes& key, qint64 logSize) {
  if (!pathExists(path_)) return std::nullopt;
  try {
    const QByteArray plain = cipher_.open(key, label_, files_.read(path_));
    QDataStream in(plain);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 version = 0;
    qint64 count = 0;
    Names names;
    in >> version;
    if (version != kNamesVersion || !names.coverage.read(in)) return std::nullopt;
    in >> count;
    // Each hash takes 8 bytes, so 80 bytes of plaintext can never ask for more than 10; this
    // bounds the resize before the count is believed.
    if (in.status() != QDataStream::Ok || count < 0 || count > plain.size() / 8) return std::nullopt;
    names.hashes.resize(static_cast<std::size_t>(count));
    for (quint64& hash : names.hashes) in >> hash;
    // The order matters because mayHold searches by halves. The comparison with the log comes
    // last, as it needs a file read.
    if (in.status() != QDataStream::Ok || !in.atEnd() || !std::ranges::is_sorted(names.hashes) ||
        !names.coverage.fits(files_, logPath_, logSize))
      return std::nullopt;
    return names;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void LogNames::addLines(Names& names, const SecretBytes& key, QByteArrayView text, qint64 offset) {
  // A piece after the last line feed counts too: its thread may read it.
  openLines(text, cipher_, key, logLabel_,
            [&](qsizetype, const QByteArray& record) { addNamesOf(record, names.hashes); });
  // An unfinished last line stays outside the coverage, so the next load reads it again. In
  // "aa\nbb\ncc" covered is 6 and the last line starts at 3, which gives "bb\n".
  const qsizetype covered = text.lastIndexOf('\n') + 1;
  if (covered > 0) {
    const qsizetype lastLineAt = text.lastIndexOf('\n', covered - 2) + 1;
    names.coverage.cover(offset + covered, offset + lastLineAt, text.sliced(lastLineAt, covered - lastLineAt).toByteArray());
  }
}

void LogNames::rewritten(const QList<QByteArray>& records, const LogCoverage& coverage) {
  Names names{.coverage = coverage, .hashes = {}};
  for (const QByteArray& record : records) addNamesOf(record, names.hashes);
  sortUnique(names.hashes);
  names_ = std::move(names);
  // Keeps a later question from loading the file over these names.
  tried_ = true;
  changed_ = true;
}

void LogNames::cleared() {
  names_ = Names{};
  tried_ = true;
  changed_ = false;
}

std::optional<QByteArray> LogNames::takeChanged() {
  if (!changed_ || !names_) return std::nullopt;
  // The mark goes before the write happens, so a caller whose write fails has to call keepChanged
  // or the change is not offered again.
  changed_ = false;
  QByteArray plain;
  QDataStream out(&plain, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_4);
  // Version, coverage, count and hashes must keep the order and stream version that readFile
  // expects.
  out << kNamesVersion;
  names_->coverage.write(out);
  out << static_cast<qint64>(names_->hashes.size());
  for (const quint64 hash : names_->hashes) out << hash;
  return plain;
}

}  // namespace velaro::app
