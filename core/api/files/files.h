#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "wire/api/files.h"
#include "wire/files_records.h"

// The file cipher, in memory and between files, and file digests.
namespace velaro::api {

using EncryptFileArgs = wire::api::EncryptFileArgs<CoreVocabulary>;
using DecryptFileArgs = wire::api::DecryptFileArgs<CoreVocabulary>;
using EncryptFileToArgs = wire::api::EncryptFileToArgs<CoreVocabulary>;
using DecryptFileToArgs = wire::api::DecryptFileToArgs<CoreVocabulary>;

EncryptedFile encrypt_file(EncryptFileArgs args);
Bytes decrypt_file(DecryptFileArgs args);
EncryptedFileInfo encrypt_file_to(EncryptFileToArgs args);
std::uint64_t decrypt_file_to(DecryptFileToArgs args);
Bytes sha256(Bytes data);
Bytes sha256_file(std::string path);

}  // namespace velaro::api
