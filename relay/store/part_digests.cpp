#include "store/part_digests.h"

#include <exception>

namespace velaro::relay {
namespace {

// Uploads abandoned half way are never completed; past this many at once the
// digests start again from none.
constexpr std::size_t kMaxRunning = 256;

}  // namespace

void PartDigests::stored(const std::string& id, std::int64_t number, std::string_view bytes) {
  const std::lock_guard lock(mutex_);
  auto found = running_.find(id);
  if (found == running_.end()) {
    if (running_.size() >= kMaxRunning) running_.clear();
    found = running_.emplace(id, std::make_unique<Running>()).first;
  }
  Running& running = *found->second;
  if (number < running.next) {
    // What was taken in is no longer what is stored.
    running_.erase(found);
    return;
  }
  if (number > running.next) {
    running.early.insert(number);
    return;
  }
  running.digest.update(as_bytes(bytes));
  ++running.next;
  try {
    while (running.early.erase(running.next) == 1) {
      files_.hash_part(id, running.next, running.digest);
      ++running.next;
    }
  } catch (const std::exception&) {
    // The part is stored all the same; completing reads the parts back.
    running_.erase(found);
  }
}

std::optional<Bytes> PartDigests::take(const std::string& id, std::int64_t count) {
  const std::lock_guard lock(mutex_);
  const auto found = running_.find(id);
  if (found == running_.end()) return std::nullopt;
  const std::unique_ptr<Running> running = std::move(found->second);
  running_.erase(found);
  if (running->next != count + 1 || !running->early.empty()) return std::nullopt;
  return running->digest.finish();
}

}  // namespace velaro::relay
