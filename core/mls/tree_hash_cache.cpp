/*
 * Keeps node hashes by tree encoding in a map under a mutex, with a list that orders the entries
 * by last use: a hit or a repeated add moves an entry to the front, and eviction takes from the
 * back.
 */
#include "mls/tree_hash_cache.h"

namespace velaro::mls {

TreeHashCache::TreeHashCache(std::size_t budget) : budget_(budget) {}

TreeHashCache& TreeHashCache::process_wide() {
  static TreeHashCache shared(kProcessBudget);
  return shared;
}

std::optional<std::vector<Bytes>> TreeHashCache::find(ByteView encoded) {
  const std::lock_guard lock(mutex_);
  const auto it = entries_.find(as_text(encoded));
  if (it == entries_.end()) return std::nullopt;
  uses_.splice(uses_.begin(), uses_, it->second.use);
  return it->second.hashes;
}

void TreeHashCache::add(ByteView encoded, std::vector<Bytes> hashes) {
  if (encoded.size() > budget_) return;
  const std::lock_guard lock(mutex_);
  if (const auto it = entries_.find(as_text(encoded)); it != entries_.end()) {
    uses_.splice(uses_.begin(), uses_, it->second.use);
    return;
  }
  while (kept_ + encoded.size() > budget_) {
    const std::string* oldest = uses_.back();
    kept_ -= oldest->size();
    uses_.pop_back();
    entries_.erase(entries_.find(*oldest));
  }
  kept_ += encoded.size();
  const auto it = entries_.emplace(std::string(as_text(encoded)), Entry{std::move(hashes), {}}).first;
  // The list points at the key inside the map, which a rehash does not move, so the pointer holds
  // until the entry is erased.
  uses_.push_front(&it->first);
  it->second.use = uses_.begin();
}

}  // namespace velaro::mls
