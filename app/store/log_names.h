#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <vector>

#include "bindings/secret_bytes.h"
#include "store/file_io.h"
#include "store/log_coverage.h"
#include "store/local_cipher.h"

namespace velaro::app {

// "msg_….names" beside "msg_….log".
QString namesPathOf(const QString& logPath);

// The names in the records of one message log: each record's message id and
// the media addresses it names, as 64-bit hashes, so that a thread can tell
// whether the part of its log it has not read may hold a message without
// reading it. Kept beside the log ("msg_….names"), sealed under the log's
// key; checked against the log as its summary is and caught up with the
// lines after it, or made from the whole log. Read when first asked: the
// lines appended after that are read already by their thread, and are
// caught up at the next start. Shared by the store and the log's pages.
class LogNames {
 public:
  LogNames(FileIo& files, QString logPath, QString logLabel, QString label, std::weak_ptr<QSet<QString>> unreadable);

  // False only when no record of the log has the id, or names the address.
  bool mayHoldId(const SecretBytes& key, QStringView id);
  bool mayNameUrl(const SecretBytes& key, QStringView url);

  // The log was written anew with the records, in order.
  void rewritten(const QList<QByteArray>& records, const LogCoverage& coverage);
  // The log is gone.
  void cleared();

  const QString& path() const { return path_; }
  const QString& label() const { return label_; }
  // What to seal into the file when the names changed since it was written;
  // the mark is cleared (given back with keepChanged when the write fails).
  std::optional<QByteArray> takeChanged();
  void keepChanged() { changed_ = names_.has_value(); }

 private:
  struct Names {
    LogCoverage coverage;
    std::vector<quint64> hashes;  // sorted
  };
  bool mayHold(const SecretBytes& key, quint64 hash);
  void load(const SecretBytes& key);
  std::optional<Names> readFile(const SecretBytes& key, qint64 logSize);
  // Adds the names of the lines of the stretch, whose whole lines the
  // coverage gains, placed from `offset`.
  void addLines(Names& names, const SecretBytes& key, QByteArrayView text, qint64 offset);

  FileIo& files_;
  QString logPath_;
  QString logLabel_;
  QString path_;
  QString label_;
  std::weak_ptr<QSet<QString>> unreadable_;
  CoreLocalCipher cipher_;
  std::optional<Names> names_;
  bool tried_ = false;  // once read, or failed to read: then every name may be there
  bool changed_ = false;
};

}  // namespace velaro::app
