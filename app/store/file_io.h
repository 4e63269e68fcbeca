#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

// The file operations of the local store that read or change file content.
// The store does all its reading, writing and renaming through this seam, so
// that tests can make any one of them fail and check what is left on disk.
namespace velaro::app {

// A file of lines held open for appending.
class LineFile {
 public:
  virtual ~LineFile() = default;
  // Appends whole lines with one write and, when asked, flushes them to the
  // device with one flush; returns where in the file the lines start. A
  // failure cuts the file back to what it held before where it can; the file
  // is then best closed and opened again.
  virtual qint64 append(QByteArrayView lines, bool flush) = 0;
  // Flushes what was appended to the device.
  virtual void flush() = 0;
};

class FileIo {
 public:
  virtual ~FileIo() = default;

  // The whole file.
  virtual QByteArray read(const QString& path) = 0;
  // The bytes from the offset on, as many as the length or to the file's end.
  virtual QByteArray readRange(const QString& path, qint64 offset, qint64 length) = 0;
  virtual qint64 size(const QString& path) = 0;
  // Creates or truncates the file, writes the bytes and flushes them to the
  // device.
  virtual void write(const QString& path, QByteArrayView bytes) = 0;
  // The same without waiting for the device, for files that are checked when
  // read and made anew when they do not fit.
  virtual void writeUnflushed(const QString& path, QByteArrayView bytes) = 0;
  // Opens a file of lines for appending, creating it when missing. When the
  // file does not end in a line feed (an earlier append was cut off), the
  // first append writes one first, so its lines start on a line of their own.
  virtual std::unique_ptr<LineFile> openLines(const QString& path) = 0;
  // Renames the file, replacing any file at the target.
  virtual void rename(const QString& from, const QString& to) = 0;
  // Copies the file's bytes to a new or truncated file, flushed to the device.
  virtual void copy(const QString& from, const QString& to) = 0;
};

// The real file system. Every failure is a FileError.
class DiskFileIo final : public FileIo {
 public:
  QByteArray read(const QString& path) override;
  QByteArray readRange(const QString& path, qint64 offset, qint64 length) override;
  qint64 size(const QString& path) override;
  void write(const QString& path, QByteArrayView bytes) override;
  void writeUnflushed(const QString& path, QByteArrayView bytes) override;
  std::unique_ptr<LineFile> openLines(const QString& path) override;
  void rename(const QString& from, const QString& to) override;
  void copy(const QString& from, const QString& to) override;
};

// The one DiskFileIo of the process.
FileIo& diskFileIo();

}  // namespace velaro::app
