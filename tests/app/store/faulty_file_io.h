#pragma once

#include <QSet>
#include <QString>

#include "store/file_io.h"

namespace velaro::app::testing {

// The real file system, told to fail one chosen step the way a crash or a
// full disk would: the Nth write from now leaves only the first half of its
// bytes on disk and then fails; the Nth rename fails before it happens; reads
// of chosen paths fail; flushes of open files of lines fail. Writes are
// write, an append to an open file of lines, and copy; a write not flushed
// counts in writes() and fails only on a full disk.
class FaultyFileIo final : public FileIo {
 public:
  // 1 is the next write (or rename); 0 fails nothing.
  void failWrite(int nth) { writesLeft_ = nth; }
  void failRename(int nth) { renamesLeft_ = nth; }
  void failReadsOf(const QString& path) { unreadable_.insert(path); }
  void failFlushes() { flushesFail_ = true; }
  // Every write fails as on a full disk, writing nothing, until heal().
  void fill() { full_ = true; }
  void heal() {
    writesLeft_ = renamesLeft_ = 0;
    unreadable_.clear();
    full_ = false;
    flushesFail_ = false;
  }

  int writes() const { return writes_; }
  // The bytes every read gave so far.
  qint64 bytesRead() const { return bytesRead_; }
  int renames() const { return renames_; }
  // Flushes of open files of lines to the device, with appends or alone.
  int flushes() const { return flushes_; }

  QByteArray read(const QString& path) override;
  QByteArray readRange(const QString& path, qint64 offset, qint64 length) override;
  qint64 size(const QString& path) override { return disk_.size(path); }
  void write(const QString& path, QByteArrayView bytes) override;
  void writeUnflushed(const QString& path, QByteArrayView bytes) override;
  std::unique_ptr<LineFile> openLines(const QString& path) override;
  void rename(const QString& from, const QString& to) override;
  void copy(const QString& from, const QString& to) override;

 private:
  class FaultyLineFile;

  // Whether this write is the one to fail; throws at once on a full disk.
  bool writeFails(const char* operation, const QString& path);

  DiskFileIo disk_;
  bool full_ = false;
  bool flushesFail_ = false;
  int writesLeft_ = 0;
  int renamesLeft_ = 0;
  int writes_ = 0;
  int renames_ = 0;
  int flushes_ = 0;
  qint64 bytesRead_ = 0;
  QSet<QString> unreadable_;
};

}  // namespace velaro::app::testing
