#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "wire/api/files.h"
#include "wire/files_records.h"

// The file cipher, in memory, between files and chunk-wise, and file digests.
namespace velaro::api {

using EncryptFileArgs = wire::api::EncryptFileArgs<CoreVocabulary>;
using DecryptFileArgs = wire::api::DecryptFileArgs<CoreVocabulary>;
using EncryptFileToArgs = wire::api::EncryptFileToArgs<CoreVocabulary>;
using DecryptFileToArgs = wire::api::DecryptFileToArgs<CoreVocabulary>;
using FileDecryptorNewArgs = wire::api::FileDecryptorNewArgs<CoreVocabulary>;
using FileDecryptorReadArgs = wire::api::FileDecryptorReadArgs<CoreVocabulary>;
using FileDecryptorFinishArgs = wire::api::FileDecryptorFinishArgs<CoreVocabulary>;
using FileDecryptorDropArgs = wire::api::FileDecryptorDropArgs<CoreVocabulary>;

EncryptedFile encrypt_file(EncryptFileArgs args);
Bytes decrypt_file(DecryptFileArgs args);
EncryptedFileInfo encrypt_file_to(EncryptFileToArgs args);
std::uint64_t decrypt_file_to(DecryptFileToArgs args);
// A decryption into a file of a ciphertext file while it is being written.
std::uint64_t file_decryptor_new(FileDecryptorNewArgs args);
void file_decryptor_read(FileDecryptorReadArgs args);
std::uint64_t file_decryptor_finish(FileDecryptorFinishArgs args);
void file_decryptor_drop(FileDecryptorDropArgs args);
Bytes sha256(Bytes data);
Bytes sha256_file(std::string path);

}  // namespace velaro::api
