#pragma once

#include <vector>

#include "base/bytes.h"
#include "mls/key_package.h"

namespace velaro::mls {

// Key packages made by this client, with their private keys, until a Welcome
// uses them. Serialises like a group's state.
class KeyPackageStore {
 public:
  KeyPackageStore() = default;
  KeyPackageStore(KeyPackageStore&&) = default;
  KeyPackageStore& operator=(KeyPackageStore&&) = default;

  // Returns the package's KeyPackageRef.
  Bytes add(KeyPackageBundle bundle);
  const KeyPackageBundle* find(ByteView ref) const;
  void remove(ByteView ref);
  std::size_t size() const { return entries_.size(); }

  Bytes serialize() const;
  // Fails with a Malformed MlsError for bytes that are not a store.
  static KeyPackageStore load(ByteView bytes);

 private:
  struct Entry {
    Bytes ref;
    KeyPackageBundle bundle;
  };
  std::vector<Entry> entries_;
};

}  // namespace velaro::mls
