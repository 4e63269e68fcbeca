#pragma once

#include <cstdint>

#include "wire/types.h"

// Results of the file cipher.
namespace velaro {

struct EncryptedFile {
  Bytes ct;
  Bytes ct_sha256;
  bool operator==(const EncryptedFile&) const = default;
};

struct EncryptedFileInfo {
  Bytes ct_sha256;
  std::uint64_t ct_size = 0;
  std::uint64_t plain_size = 0;
  bool operator==(const EncryptedFileInfo&) const = default;
};

}  // namespace velaro
