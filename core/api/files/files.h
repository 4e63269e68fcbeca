#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "wire/files_records.h"

// The file cipher, in memory and between files, and file digests.
namespace velaro::api {

EncryptedFile encrypt_file(Bytes key, Bytes plaintext);
Bytes decrypt_file(Bytes key, Bytes ciphertext);
EncryptedFileInfo encrypt_file_to(Bytes key, std::string source_path, std::string target_path);
std::uint64_t decrypt_file_to(Bytes key, std::string source_path, std::string target_path, Bytes ct_sha256);
Bytes sha256_file(std::string path);

}  // namespace velaro::api
