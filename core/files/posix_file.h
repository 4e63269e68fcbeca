#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/bytes.h"

// The few file operations the streaming cipher and the file digest need,
// over POSIX descriptors. Failures carry the operating system's description.
namespace velaro::files {

// The operating system's description of an errno value.
std::string os_error_text(int error);

class InputFile {
 public:
  // Fails with "读不了文件", caused by the operating system's error.
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The size that the file system reports now.
  std::uint64_t size() const;

  // Up to `out.size()` bytes; 0 only at the end of the file.
  std::size_t read_some(std::span<std::uint8_t> out);

  // Exactly `out.size()` bytes; an end of file before that is an error
  // ("unexpected end of file").
  void read_exact(std::span<std::uint8_t> out);

  int descriptor() const { return fd_; }

 private:
  int fd_ = -1;
};

// Exactly `out.size()` bytes of a source that was sized before: a read that
// stops short or fails is "文件在读的时候变了", caused by what went wrong.
void read_unchanged(InputFile& source, std::span<std::uint8_t> out);

// A new file in the target's folder that takes the target's place only when
// it is committed; until then the target stays as it was, and a file that is
// never committed is removed again.
class ReplacementFile {
 public:
  // Fails with "写不了文件" when the file cannot be created or the target is
  // a folder.
  explicit ReplacementFile(const std::string& target);
  // Also fails with "写不了文件" when the target is the very file being read.
  ReplacementFile(const std::string& target, const InputFile& source);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void write_all(ByteView bytes);

  // Flushes the file to the disk and renames it over the target; a failed
  // rename is "写不了文件".
  void commit();

 private:
  ReplacementFile(const std::string& target, const InputFile* source);

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace velaro::files
