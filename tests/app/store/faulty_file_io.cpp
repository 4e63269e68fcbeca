#include "faulty_file_io.h"

#include <cerrno>
#include <cstring>

#include "store/file_error.h"

namespace velaro::app::testing {
namespace {

[[noreturn]] void injected(const char* operation, const QString& path) {
  throw FileError(operation, path, "injected failure");
}

QByteArrayView firstHalf(QByteArrayView bytes) { return bytes.first(bytes.size() / 2); }

}  // namespace

bool FaultyFileIo::writeFails(const char* operation, const QString& path) {
  ++writes_;
  if (full_) throw FileError(operation, path, QString::fromLocal8Bit(std::strerror(ENOSPC)));
  return writesLeft_ > 0 && --writesLeft_ == 0;
}

QByteArray FaultyFileIo::read(const QString& path) {
  if (unreadable_.contains(path)) injected("read", path);
  return disk_.read(path);
}

void FaultyFileIo::write(const QString& path, QByteArrayView bytes) {
  if (writeFails("write", path)) {
    disk_.write(path, firstHalf(bytes));
    injected("write", path);
  }
  disk_.write(path, bytes);
}

void FaultyFileIo::appendLine(const QString& path, QByteArrayView line) {
  if (writeFails("append to", path)) {
    disk_.appendLine(path, firstHalf(line));
    injected("append to", path);
  }
  disk_.appendLine(path, line);
}

void FaultyFileIo::rename(const QString& from, const QString& to) {
  ++renames_;
  if (renamesLeft_ > 0 && --renamesLeft_ == 0) injected("rename", from);
  disk_.rename(from, to);
}

void FaultyFileIo::copy(const QString& from, const QString& to) {
  if (writeFails("copy to", to)) {
    disk_.write(to, firstHalf(disk_.read(from)));
    injected("copy to", to);
  }
  disk_.copy(from, to);
}

}  // namespace velaro::app::testing
