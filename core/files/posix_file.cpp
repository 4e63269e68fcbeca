#include "files/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/error.h"
#include "crypto/random.h"
#include "encoding/hex.h"

namespace velaro::files {

namespace {

constexpr int kCreateAttempts = 16;

[[noreturn]] void throw_os_error() { throw Error(os_error_text(errno)); }

// The system calls take a path up to its first NUL; a longer path would name
// another file than the one asked for.
void require_whole_path(const std::string& path, const char* failure) {
  if (path.find('\0') != std::string::npos) throw Error(failure, "the path holds a NUL character");
}

std::string folder_of(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

// The folder entry of a rename reaches the disk only when the folder is
// flushed too. A failure here no longer changes the outcome: the new file is
// already in place.
void flush_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string os_error_text(int error) { return std::error_code(error, std::system_category()).message(); }

InputFile::InputFile(const std::string& path) {
  require_whole_path(path, "读不了文件");
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw Error("读不了文件", os_error_text(errno));
}

InputFile::~InputFile() { ::close(fd_); }

std::uint64_t InputFile::size() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) throw_os_error();
  return static_cast<std::uint64_t>(info.st_size);
}

std::size_t InputFile::read_some(std::span<std::uint8_t> out) {
  for (;;) {
    const ssize_t got = ::read(fd_, out.data(), out.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw_os_error();
  }
}

void InputFile::read_exact(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    const std::size_t got = read_some(out.subspan(filled));
    if (got == 0) throw Error("unexpected end of file");
    filled += got;
  }
}

void read_unchanged(InputFile& source, std::span<std::uint8_t> out) {
  try {
    source.read_exact(out);
  } catch (const Error& e) {
    throw Error("文件在读的时候变了", e);
  }
}

ReplacementFile::ReplacementFile(const std::string& target) : ReplacementFile(target, nullptr) {}

ReplacementFile::ReplacementFile(const std::string& target, const InputFile& source)
    : ReplacementFile(target, &source) {}

ReplacementFile::ReplacementFile(const std::string& target, const InputFile* source) : target_(target) {
  require_whole_path(target, "写不了文件");
  struct stat source_info {};
  struct stat target_info {};
  if (::stat(target.c_str(), &target_info) == 0) {
    // Refused now, not after the whole file has been written beside it.
    if (S_ISDIR(target_info.st_mode)) throw Error("写不了文件", os_error_text(EISDIR));
    if (source && ::fstat(source->descriptor(), &source_info) == 0 && source_info.st_dev == target_info.st_dev &&
        source_info.st_ino == target_info.st_ino)
      throw Error("写不了文件", "the target is the source file");
  }

  const std::string folder = folder_of(target);
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    std::string candidate = folder + "/." + hex_encode(crypto::random_bytes(8)) + ".part";
    fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_ = std::move(candidate);
      return;
    }
    if (errno != EEXIST) break;
  }
  throw Error("写不了文件", os_error_text(errno));
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temporary_.c_str());
}

void ReplacementFile::write_all(ByteView bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      throw_os_error();
    }
    done += static_cast<std::size_t>(put);
  }
}

void ReplacementFile::commit() {
  if (::fsync(fd_) != 0) throw_os_error();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw_os_error();
  // Only here does the target change, so a refusal is one to write it.
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw Error("写不了文件", os_error_text(errno));
  committed_ = true;
  flush_folder(folder_of(target_));
}

}  // namespace velaro::files
