#pragma once

#include <QString>
#include <stdexcept>

namespace velaro::app {

// A file of the local store that could not be read, written, renamed or
// removed. The message names the operation, the path and the system's reason.
class FileError : public std::runtime_error {
 public:
  FileError(const QString& operation, QString path, const QString& reason);

  const QString& path() const { return path_; }
  const QString& reason() const { return reason_; }

 private:
  QString path_;
  QString reason_;
};

}  // namespace velaro::app
