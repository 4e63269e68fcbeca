#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/bytes.h"

// The node hashes of ratchet trees this process encoded, by the tree's exact
// encoding. A group's state is loaded and saved for every message, and
// hashing every node of a large tree again on each load costs more than
// processing the commit; a tree decoded from the very bytes it was encoded
// to has the same hashes, so only the nodes a change touches are hashed anew.
namespace velaro::mls {

class TreeHashCache {
 public:
  // Enough for the trees of a few of the largest groups; every commit leaves
  // a new encoding, and the older ones are only freed by this bound.
  static constexpr std::size_t kProcessBudget = 4u << 20;

  // `budget` bounds the bytes of the encodings kept.
  explicit TreeHashCache(std::size_t budget);

  static TreeHashCache& process_wide();

  std::optional<std::vector<Bytes>> find(ByteView encoded);
  // The least recently used trees go when the budget is spent.
  void add(ByteView encoded, std::vector<Bytes> hashes);

 private:
  struct Entry {
    std::vector<Bytes> hashes;
    std::list<const std::string*>::iterator use;
  };
  // Looks an encoding up without copying it into a key first.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };

  const std::size_t budget_;
  std::size_t kept_ = 0;
  std::mutex mutex_;
  std::list<const std::string*> uses_;  // the keys of entries_, most recent first
  std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>> entries_;
};

}  // namespace velaro::mls
