#pragma once

#include <QString>
#include <optional>

namespace velaro::app {

// The folder of the one-line preference files: each preference is a small
// text file named after it whose content is the chosen value's name. Callers
// name the files with their own constants, never with outside input.
class PreferenceFolder {
 public:
  explicit PreferenceFolder(QString path) : path_(std::move(path)) {}

  const QString& path() const { return path_; }

  // The trimmed content, or none when the file is absent or unreadable.
  std::optional<QString> read(const QString& name) const;
  // Whether the file is there (false when that cannot be told).
  bool exists(const QString& name) const;
  // Replaces the whole content atomically, creating the folder when it is not
  // there yet. False when the write failed; the old content is then intact.
  bool write(const QString& name, const QString& content) const;
  // Deletes the file; true when it is gone afterwards.
  bool remove(const QString& name) const;

 private:
  QString filePath(const QString& name) const;

  QString path_;
};

}  // namespace velaro::app
