/*
 * Keeps byte-string keys in a sorted map and lets callers look them up by view, without building
 * an owned key first.
 */
#include "group/group_storage.h"

#include <algorithm>

namespace velaro::group {

bool GroupStorage::KeyOrder::operator()(ByteView a, ByteView b) const {
  // Bytewise order, with a key before any longer key that it begins: "a", "ab", "b".
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

void GroupStorage::put(Bytes key, SecretBytes value) {
  entries_.insert_or_assign(std::move(key), std::move(value));
}

const SecretBytes* GroupStorage::find(ByteView key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

void GroupStorage::erase(ByteView key) {
  const auto it = entries_.find(key);
  if (it != entries_.end()) entries_.erase(it);
}

}  // namespace velaro::group
