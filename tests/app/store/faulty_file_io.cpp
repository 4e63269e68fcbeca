/*
 * Passes file operations on to the real disk, counts them and makes the chosen one fail with a
 * FileError. Writes, copies and appends to open files share one countdown in writeFails, so the
 * Nth write is counted across all three; renames have their own. A failing write first puts half
 * its bytes on disk, while a failing rename or read touches nothing.
 */
#include "faulty_file_io.h"

#include <cerrno>
#include <cstring>

#include "store/file_error.h"

namespace velaro::app::testing {
namespace {

[[noreturn]] void injected(const char* operation, const QString& path) {
  throw FileError(operation, path, "injected failure");
}

// Rounds down: five bytes leave two, a single byte leaves none. The view points into the caller's
// bytes.
QByteArrayView firstHalf(QByteArrayView bytes) { return bytes.first(bytes.size() / 2); }

}  // namespace

bool FaultyFileIo::writeFails(const char* operation, const QString& path) {
  ++writes_;
  if (full_) throw FileError(operation, path, QString::fromLocal8Bit(std::strerror(ENOSPC)));
  // After failWrite(2) the first write takes the count to 1 and passes, the second takes it to 0
  // and fails, and later ones pass because 0 means unarmed.
  return writesLeft_ > 0 && --writesLeft_ == 0;
}

QByteArray FaultyFileIo::read(const QString& path) {
  if (unreadable_.contains(path)) injected("read", path);
  QByteArray bytes = disk_.read(path);
  // Counts the bytes that came back, so a read that throws adds nothing.
  bytesRead_ += bytes.size();
  return bytes;
}

QByteArray FaultyFileIo::readRange(const QString& path, qint64 offset, qint64 length) {
  if (unreadable_.contains(path)) injected("read", path);
  QByteArray bytes = disk_.readRange(path, offset, length);
  bytesRead_ += bytes.size();
  return bytes;
}

void FaultyFileIo::write(const QString& path, QByteArrayView bytes) {
  if (writeFails("write", path)) {
    disk_.write(path, firstHalf(bytes));
    injected("write", path);
  }
  disk_.write(path, bytes);
}

void FaultyFileIo::writeUnflushed(const QString& path, QByteArrayView bytes) {
  // Such files are made anew when they do not fit their log: the Nth write
  // counts only writes whose loss matters, and these fail on a full disk.
  ++writes_;
  if (full_) throw FileError("write", path, QString::fromLocal8Bit(std::strerror(ENOSPC)));
  disk_.writeUnflushed(path, bytes);
}

// Nested so that it reaches the private counters and switches. It holds a reference, so the
// FaultyFileIo must outlive every file it opened.
class FaultyFileIo::FaultyLineFile final : public LineFile {
 public:
  FaultyLineFile(FaultyFileIo& files, const QString& path)
      : files_(files), path_(path), disk_(files.disk_.openLines(path)) {}

  // A failing append leaves half its lines, as a crash in the middle would.
  qint64 append(QByteArrayView lines, bool flush) override {
    // Counted before the write is tried, so a failing append adds to it too.
    if (flush) ++files_.flushes_;
    if (files_.writeFails("append to", path_)) {
      disk_->append(firstHalf(lines), flush);
      injected("append to", path_);
    }
    return disk_->append(lines, flush);
  }

  void flush() override {
    ++files_.flushes_;
    if (files_.flushesFail_) injected("flush", path_);
    disk_->flush();
  }

 private:
  FaultyFileIo& files_;
  QString path_;
  std::unique_ptr<LineFile> disk_;
};

std::unique_ptr<LineFile> FaultyFileIo::openLines(const QString& path) {
  return std::make_unique<FaultyLineFile>(*this, path);
}

void FaultyFileIo::rename(const QString& from, const QString& to) {
  // Counts attempts, including the one that fails.
  ++renames_;
  if (renamesLeft_ > 0 && --renamesLeft_ == 0) injected("rename", from);
  disk_.rename(from, to);
}

void FaultyFileIo::copy(const QString& from, const QString& to) {
  if (writeFails("copy to", to)) {
    // Reads straight from the disk, so bytesRead() does not grow; the temporary bytes live until
    // the write returns.
    disk_.write(to, firstHalf(disk_.read(from)));
    injected("copy to", to);
  }
  disk_.copy(from, to);
}

}  // namespace velaro::app::testing
