#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/bytes.h"

// The SIDs of member credentials whose device-key certificate passed its
// check. The check depends on nothing but the credential's type, its identity
// bytes and the leaf's signature key, so a leaf that a commit left as it was
// keeps its result across calls: processing a commit in a large group then
// checks only the leaves that changed, instead of every leaf's signature.
namespace velaro::group {

class VerifiedCredentials {
 public:
  // Enough for the members of several of the largest groups.
  static constexpr std::size_t kProcessCapacity = 8192;

  explicit VerifiedCredentials(std::size_t capacity);

  // The one the group functions share in this process.
  static VerifiedCredentials& process_wide();

  std::optional<std::string> find(std::uint16_t credential_type, ByteView identity, ByteView signature_key);
  // Records a credential that passed; the least recently used one goes when full.
  void add(std::uint16_t credential_type, ByteView identity, ByteView signature_key, std::string sid);

 private:
  // The three inputs, length-prefixed: exact, so no two credentials share one.
  using Key = std::string;
  static Key key_of(std::uint16_t credential_type, ByteView identity, ByteView signature_key);

  struct Entry {
    std::string sid;
    std::list<Key>::iterator use;
  };

  const std::size_t capacity_;
  std::mutex mutex_;
  std::list<Key> uses_;  // most recent first
  std::unordered_map<Key, Entry> entries_;
};

}  // namespace velaro::group
