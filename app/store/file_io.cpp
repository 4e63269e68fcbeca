#include "store/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "store/file_error.h"

namespace velaro::app {
namespace {

[[noreturn]] void throwFailure(const char* operation, const QString& path, int error) {
  throw FileError(QString::fromLatin1(operation), path, QString::fromLocal8Bit(std::strerror(error)));
}

// An open descriptor, closed on every path. A failed close after a write is
// a failed write.
class OpenFile {
 public:
  OpenFile(const char* operation, const QString& path, int flags)
      : operation_(operation), path_(path), fd_(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600)) {
    if (fd_ < 0) throwFailure(operation_, path_, errno);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  int fd() const { return fd_; }
  [[noreturn]] void fail() const { throwFailure(operation_, path_, errno); }

  void writeAll(QByteArrayView bytes) const {
    const char* next = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
      const ssize_t written = ::write(fd_, next, static_cast<size_t>(left));
      if (written < 0) {
        if (errno == EINTR) continue;
        fail();
      }
      next += written;
      left -= written;
    }
  }

  void sync() const {
    if (::fdatasync(fd_) != 0) fail();
  }

  void syncAndClose() {
    sync();
    close();
  }

  void close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail();
  }

 private:
  const char* operation_;
  QString path_;
  int fd_;
};

// Hands the file's bytes to the sink chunk by chunk.
template <class Sink>
void readChunks(const OpenFile& file, Sink sink) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(file.fd(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      file.fail();
    }
    if (got == 0) return;
    sink(QByteArrayView(buffer, got));
  }
}

class DiskLineFile final : public LineFile {
 public:
  explicit DiskLineFile(const QString& path) : file_("append to", path, O_RDWR | O_CREAT | O_APPEND) {
    learnEnd(::lseek(file_.fd(), 0, SEEK_END));
  }

  // The length is the one learnt at opening plus what this file appended:
  // the store is the log's only writer while it holds the log open, and it
  // closes the log before it renames, rewrites or removes it.
  qint64 append(QByteArrayView lines, bool flush) override {
    try {
      // The line feed that ends a cut-off line goes with the lines, in the same write.
      if (lineFeedFirst_) {
        file_.writeAll(QByteArray(1, '\n').append(lines));
      } else {
        file_.writeAll(lines);
      }
      if (flush) file_.sync();
    } catch (...) {
      // Whatever part of the lines reached the file goes again.
      [[maybe_unused]] const int cut = ::ftruncate(file_.fd(), length_);
      throw;
    }
    const qint64 start = length_ + (lineFeedFirst_ ? 1 : 0);
    length_ = start + lines.size();
    lineFeedFirst_ = false;
    return start;
  }

  void flush() override { file_.sync(); }

 private:
  void learnEnd(off_t length) {
    if (length < 0) file_.fail();
    length_ = length;
    lineFeedFirst_ = false;
    if (length_ > 0) {
      char last = 0;
      if (::pread(file_.fd(), &last, 1, length_ - 1) != 1) file_.fail();
      lineFeedFirst_ = last != '\n';
    }
  }

  OpenFile file_;
  off_t length_ = 0;
  bool lineFeedFirst_ = false;
};

}  // namespace

QByteArray DiskFileIo::read(const QString& path) {
  const OpenFile file("read", path, O_RDONLY);
  struct stat status {};
  if (::fstat(file.fd(), &status) != 0) file.fail();
  if (S_ISDIR(status.st_mode)) throwFailure("read", path, EISDIR);
  QByteArray bytes;
  // One allocation for the whole file, not one per doubling: start-up reads
  // every message log, and fresh memory is dear.
  bytes.reserve(static_cast<qsizetype>(status.st_size));
  readChunks(file, [&](QByteArrayView chunk) { bytes.append(chunk); });
  return bytes;
}

QByteArray DiskFileIo::readRange(const QString& path, qint64 offset, qint64 length) {
  const OpenFile file("read", path, O_RDONLY);
  QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
  qint64 got = 0;
  while (got < length) {
    const ssize_t read = ::pread(file.fd(), bytes.data() + got, static_cast<size_t>(length - got), offset + got);
    if (read < 0) {
      if (errno == EINTR) continue;
      file.fail();
    }
    if (read == 0) break;
    got += read;
  }
  bytes.truncate(static_cast<qsizetype>(got));
  return bytes;
}

qint64 DiskFileIo::size(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) throwFailure("read", path, errno);
  return status.st_size;
}

void DiskFileIo::write(const QString& path, QByteArrayView bytes) {
  OpenFile file("write", path, O_WRONLY | O_CREAT | O_TRUNC);
  file.writeAll(bytes);
  file.syncAndClose();
}

void DiskFileIo::writeUnflushed(const QString& path, QByteArrayView bytes) {
  OpenFile file("write", path, O_WRONLY | O_CREAT | O_TRUNC);
  file.writeAll(bytes);
  file.close();
}

std::unique_ptr<LineFile> DiskFileIo::openLines(const QString& path) {
  return std::make_unique<DiskLineFile>(path);
}

void DiskFileIo::rename(const QString& from, const QString& to) {
  if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
    throwFailure("rename", from + " to " + to, errno);
  }
}

void DiskFileIo::copy(const QString& from, const QString& to) {
  const OpenFile source("copy", from, O_RDONLY);
  OpenFile target("copy to", to, O_WRONLY | O_CREAT | O_TRUNC);
  readChunks(source, [&](QByteArrayView chunk) { target.writeAll(chunk); });
  target.syncAndClose();
}

FileIo& diskFileIo() {
  static DiskFileIo files;
  return files;
}

}  // namespace velaro::app
