/*
 * Keeps a bounded cache of checked credentials, dropping the least recently used. The map finds an
 * entry by key, and each entry holds its place in the `uses_` list, so both must change together
 * under the mutex.
 */
#include "group/verified_credentials.h"

namespace velaro::group {

namespace {

// The four-byte big-endian length keeps the boundary: without it, "ab" then "c" would give the
// same key as "a" then "bc".
void append_sized(std::string& key, ByteView bytes) {
  const auto size = static_cast<std::uint32_t>(bytes.size());
  for (const int shift : {24, 16, 8, 0}) key.push_back(static_cast<char>(size >> shift));
  key.append(as_text(bytes));
}

}  // namespace

VerifiedCredentials::VerifiedCredentials(std::size_t capacity) : capacity_(capacity) {}

VerifiedCredentials& VerifiedCredentials::process_wide() {
  static VerifiedCredentials shared(kProcessCapacity);
  return shared;
}

VerifiedCredentials::Key VerifiedCredentials::key_of(std::uint16_t credential_type, ByteView identity,
                                                     ByteView signature_key) {
  Key key;
  key.reserve(2 + 4 + identity.size() + 4 + signature_key.size());
  key.push_back(static_cast<char>(credential_type >> 8));
  key.push_back(static_cast<char>(credential_type));
  append_sized(key, identity);
  append_sized(key, signature_key);
  return key;
}

std::optional<std::string> VerifiedCredentials::find(std::uint16_t credential_type, ByteView identity,
                                                     ByteView signature_key) {
  const Key key = key_of(credential_type, identity, signature_key);
  const std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  // Splicing moves the node without invalidating the stored iterator. Because a lookup reorders
  // the list, it needs the lock too.
  uses_.splice(uses_.begin(), uses_, it->second.use);
  return it->second.sid;
}

void VerifiedCredentials::add(std::uint16_t credential_type, ByteView identity, ByteView signature_key,
                              std::string sid) {
  // With no capacity the eviction below would take the back of an empty list.
  if (capacity_ == 0) return;
  Key key = key_of(credential_type, identity, signature_key);
  const std::lock_guard lock(mutex_);
  if (const auto it = entries_.find(key); it != entries_.end()) {
    uses_.splice(uses_.begin(), uses_, it->second.use);
    return;
  }
  if (entries_.size() == capacity_) {
    // The map entry goes first, since its key is read from the list node that is then removed.
    entries_.erase(uses_.back());
    uses_.pop_back();
  }
  uses_.push_front(key);
  entries_.emplace(std::move(key), Entry{std::move(sid), uses_.begin()});
}

}  // namespace velaro::group
