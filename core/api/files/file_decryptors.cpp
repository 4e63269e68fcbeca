/*
 * Keeps open decryptors in one process-wide table, each under a number. The table's mutex is held
 * just for a lookup or change, while each entry's own mutex covers the slow file work, so one
 * download does not hold up another. Shared ownership keeps an entry alive for a call that is
 * still using it after it has left the table.
 */
#include "api/files/file_decryptors.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/error.h"
#include "files/following_decryptor.h"

namespace velaro::api::decryptors {
namespace {

struct Open {
  Open(ByteView key, const std::string& source_path, const std::string& target_path)
      : decryptor(key, source_path, target_path) {}

  std::mutex turn;
  files::FollowingDecryptor decryptor;
};

class Registry {
 public:
  std::uint64_t add(std::shared_ptr<Open> open) {
    const std::lock_guard lock(mutex_);
    // Numbers count up from 1 and are not given out again, so an old number cannot reach a newer
    // decryptor.
    const std::uint64_t number = next_++;
    open_.emplace(number, std::move(open));
    return number;
  }

  std::shared_ptr<Open> find(std::uint64_t number) {
    const std::lock_guard lock(mutex_);
    const auto found = open_.find(number);
    if (found == open_.end()) throw Error("没有这个文件解密器");
    return found->second;
  }

  // The decryptor, no longer registered; nothing when there was none.
  std::shared_ptr<Open> take(std::uint64_t number) {
    const std::lock_guard lock(mutex_);
    const auto found = open_.find(number);
    if (found == open_.end()) return nullptr;
    std::shared_ptr<Open> open = std::move(found->second);
    open_.erase(found);
    return open;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::uint64_t, std::shared_ptr<Open>> open_;
  std::uint64_t next_ = 1;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

std::uint64_t open(ByteView key, const std::string& source_path, const std::string& target_path) {
  return registry().add(std::make_shared<Open>(key, source_path, target_path));
}

void read_to(std::uint64_t decryptor, std::uint64_t size) {
  // Declared before the lock so that the mutex is released before its owner can be destroyed.
  const std::shared_ptr<Open> open = registry().find(decryptor);
  const std::lock_guard lock(open->turn);
  try {
    open->decryptor.read_to(size);
  } catch (...) {
    // Taking it out of the table makes later calls with this number fail; the local share keeps it
    // alive until the lock is gone.
    registry().take(decryptor);
    throw;
  }
}

std::uint64_t finish(std::uint64_t decryptor, std::uint64_t size, ByteView expected_sha256) {
  // Leaves the table before waiting for its turn: a read under way ends first, no new one can find
  // it, and a second finish throws.
  const std::shared_ptr<Open> open = registry().take(decryptor);
  if (!open) throw Error("没有这个文件解密器");
  const std::lock_guard lock(open->turn);
  return open->decryptor.finish(size, expected_sha256);
}

// A read in progress holds its own share, so the decryptor is destroyed when that read ends.
void drop(std::uint64_t decryptor) { registry().take(decryptor); }

}  // namespace velaro::api::decryptors
