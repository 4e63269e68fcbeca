/*
 * Declares the two results of encrypting a file, one with the ciphertext in memory and one with
 * just its digest and sizes, both sent field by field through fields().
 */
#pragma once

#include <cstdint>
#include <tuple>

#include "wire/vocabulary.h"

// Results of the file cipher.
namespace velaro {

template <class V>
struct EncryptedFileOf {
  wire::BytesOf<V> ct;
  wire::BytesOf<V> ct_sha256;
  bool operator==(const EncryptedFileOf&) const = default;
  static constexpr auto fields() {
    using R = EncryptedFileOf;
    return std::tuple{&R::ct, &R::ct_sha256};
  }
};

// Holds no ciphertext, so the record stays small however large the file is.
template <class V>
struct EncryptedFileInfoOf {
  wire::BytesOf<V> ct_sha256;
  // 64 bits wide because a 5 GiB file has 5368709120 bytes, above the 32-bit limit of 4294967295.
  std::uint64_t ct_size = 0;
  std::uint64_t plain_size = 0;
  bool operator==(const EncryptedFileInfoOf&) const = default;
  static constexpr auto fields() {
    using R = EncryptedFileInfoOf;
    return std::tuple{&R::ct_sha256, &R::ct_size, &R::plain_size};
  }
};

using EncryptedFile = EncryptedFileOf<CoreVocabulary>;
using EncryptedFileInfo = EncryptedFileInfoOf<CoreVocabulary>;

}  // namespace velaro
