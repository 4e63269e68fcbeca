#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "wire/files_records.h"

// The chunked file cipher from one file to another, one chunk in memory at a
// time. The result is written beside the target and takes its place only when
// the whole call succeeded: a failed call leaves an existing target as it was,
// and no unauthenticated plaintext ever appears at the target's path.
namespace velaro::files {

// Fails with "读不了文件", "写不了文件" (also when the target is the source) or
// "文件在读的时候变了" (the source shrank, grew or failed while being read).
EncryptedFileInfo encrypt_file_to(ByteView key, const std::string& source_path,
                                  const std::string& target_path);

// Returns the number of plaintext bytes written. Fails like decrypt_file for a
// bad chunk and with "文件校验失败，可能已被篡改" unless the ciphertext's SHA-256
// equals `expected_sha256`.
std::uint64_t decrypt_file_to(ByteView key, const std::string& source_path, const std::string& target_path,
                              ByteView expected_sha256);

}  // namespace velaro::files
