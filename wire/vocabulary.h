#pragma once

#include <optional>
#include <string>
#include <vector>

#include "wire/types.h"

#if __has_include("base/secret_bytes.h")
#include "base/secret_bytes.h"
#endif

namespace velaro {

// The core's secret type, core/base/secret_bytes.h: its folder is an include
// root of the core's libraries only. The app has its own vocabulary and never
// instantiates the core's records.
class SecretBytes;

// The types that record fields and API arguments have on one side of the
// boundary. Records and argument lists are templates over a vocabulary, so
// that each is declared once and both sides' codecs are made from it. The core
// speaks std::string (UTF-8) and byte vectors; secrets are SecretBytes.
struct CoreVocabulary {
  using String = std::string;
  using Bytes = velaro::Bytes;
  using Secret = SecretBytes;
  template <class T>
  using List = std::vector<T>;
};

namespace wire {

template <class V>
using StringOf = typename V::String;
template <class V>
using BytesOf = typename V::Bytes;
// Key seeds, master seeds, frame keys: zero-filled when they are freed.
template <class V>
using SecretOf = typename V::Secret;
template <class V, class T>
using ListOf = typename V::template List<T>;

}  // namespace wire
}  // namespace velaro
