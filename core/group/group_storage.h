#pragma once

#include <cstddef>
#include <map>

#include "base/bytes.h"
#include "base/secret_bytes.h"

namespace velaro::group {

// The key-value storage that the MLS layer keeps a group's state in for the
// length of one call. Keys and values are the layer's own bytes; the values
// hold private keys, so they live in wiped memory.
class GroupStorage {
 public:
  struct KeyOrder {
    using is_transparent = void;
    bool operator()(ByteView a, ByteView b) const;
  };
  using Entries = std::map<Bytes, SecretBytes, KeyOrder>;

  // Replaces the value of a key that is already there.
  void put(Bytes key, SecretBytes value);
  const SecretBytes* find(ByteView key) const;
  void erase(ByteView key);

  const Entries& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }

 private:
  Entries entries_;
};

}  // namespace velaro::group
