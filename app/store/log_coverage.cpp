/*
 * Remembers how far a log had been taken in, as the position where its whole lines ended and the
 * bytes of the last one, then compares that stretch to tell whether the line is still in place.
 */
#include "store/log_coverage.h"

#include <cstring>

namespace velaro::app {

void LogCoverage::cover(qint64 end, qint64 lastLineAt, QByteArray lastLine) {
  end_ = end;
  lastLineAt_ = lastLineAt;
  lastLine_ = std::move(lastLine);
}

void LogCoverage::coverLastOf(qint64 end, qint64 lastLineAt, QByteArray& lines, qsizetype lastLineIn) {
  end_ = end;
  lastLineAt_ = lastLineAt;
  if (lastLineIn == 0) {
    lastLine_.swap(lines);
    return;
  }
  const QByteArrayView lastLine = QByteArrayView(lines).sliced(lastLineIn);
  // Keeps the room of an array no one shares.
  lastLine_.resize(lastLine.size());
  if (!lastLine.isEmpty()) std::memcpy(lastLine_.data(), lastLine.data(), static_cast<std::size_t>(lastLine.size()));
}

void LogCoverage::coverNext(const LogCoverage& next, qint64 offset) {
  // An end of 0 covers no line, so the present coverage stays as it is.
  if (next.end_ > 0) cover(next.end_ + offset, next.lastLineAt_ + offset, next.lastLine_);
}

bool LogCoverage::fits(FileIo& files, const QString& path, qint64 size) const {
  return end_ <= size && files.readRange(path, lastLineAt_, end_ - lastLineAt_) == lastLine_;
}

void LogCoverage::write(QDataStream& out) const { out << end_ << lastLineAt_ << lastLine_; }

bool LogCoverage::read(QDataStream& in) {
  in >> end_ >> lastLineAt_ >> lastLine_;
  // With an end of 300 and a last line at 200, the line must hold exactly 100 bytes.
  return in.status() == QDataStream::Ok && lastLineAt_ >= 0 && end_ - lastLineAt_ == lastLine_.size();
}

}  // namespace velaro::app
