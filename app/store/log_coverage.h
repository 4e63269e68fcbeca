#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDataStream>
#include <QString>

#include "store/file_io.h"

namespace velaro::app {

// The whole lines, from a log's start, that a record kept beside the log
// was made from. It keeps the last of them, whose sealed record has a random
// nonce of its own: a log without that line in its place was written anew or
// changed since, and the record no longer fits it.
class LogCoverage {
 public:
  // The lines up to `end`, the last of which is `lastLine`, from `lastLineAt`.
  void cover(qint64 end, qint64 lastLineAt, QByteArray lastLine);
  // The same with the last of the lines that end at `end`, the one from
  // `lastLineIn` in them. Each append covers a new last line: a batch of one
  // line gives its bytes and takes the room of the line covered before;
  // those of more lines are copied, into the bytes held already when no one
  // shares them.
  void coverLastOf(qint64 end, qint64 lastLineAt, QByteArray& lines, qsizetype lastLineIn);
  // Those of a coverage of the lines that follow, placed `offset` later.
  void coverNext(const LogCoverage& next, qint64 offset);

  qint64 end() const { return end_; }
  qint64 lastLineAt() const { return lastLineAt_; }
  // Whether the log file of the size has the last line in its place; reads
  // only that line.
  bool fits(FileIo& files, const QString& path, qint64 size) const;

  void write(QDataStream& out) const;
  // False for what is not a coverage.
  bool read(QDataStream& in);

 private:
  qint64 end_ = 0;
  qint64 lastLineAt_ = 0;
  QByteArray lastLine_;
};

}  // namespace velaro::app
