#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <vector>

#include "models/message_records.h"
#include "models/older_records.h"
#include "store/log_coverage.h"

namespace velaro::app {

// What a thread needs of its message log before it reads it: how many
// records it holds and its key messages (the last one, the last one that is
// not a notice, the notices and those that burn or owe a burn receipt), each
// with the place of its line, and the lines it was made from.
class LogSummary {
 public:
  // Counts a record whose line starts at `at`, keeping it while it is a key
  // message. Records come in log order.
  void add(qint64 at, QByteArray record, models::KeyRole role);
  // Empty again, keeping the room of its key records.
  void clear();
  LogCoverage& coverage() { return coverage_; }
  const LogCoverage& coverage() const { return coverage_; }
  // The records of a summary of lines that follow this one's, each placed
  // `offset` later, and their lines.
  void extend(const LogSummary& next, qint64 offset);

  qsizetype count() const { return count_; }
  QList<models::PlacedRecord> keyRecords() const;

  QByteArray encode() const;
  // None for bytes that are not a summary of this version.
  static std::optional<LogSummary> decode(const QByteArray& bytes);

 private:
  struct Kept {
    qint64 at = 0;
    QByteArray text;
    models::KeyRole role = models::KeyRole::plain;
  };
  void keep(Kept kept);

  LogCoverage coverage_;
  qsizetype count_ = 0;
  // Not a QVarLengthArray: Qt 6.4's move assignment of one leaks the
  // target's heap buffer.
  std::vector<Kept> key_;
  // The kept record that is the last one not a notice, or -1.
  qsizetype lastPlain_ = -1;
};

}  // namespace velaro::app
