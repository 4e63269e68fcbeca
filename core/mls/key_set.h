#pragma once

#include <functional>
#include <string_view>
#include <unordered_set>

#include "base/bytes.h"

namespace velaro::mls {

struct BytesHash {
  std::size_t operator()(const Bytes& bytes) const { return std::hash<std::string_view>{}(as_text(bytes)); }
};

// Orders byte strings as their text (map keys such as PSK ids).
struct BytesLess {
  bool operator()(const Bytes& a, const Bytes& b) const { return as_text(a) < as_text(b); }
};

// A set of public keys, for the uniqueness checks of a tree.
using KeySet = std::unordered_set<Bytes, BytesHash>;

}  // namespace velaro::mls
