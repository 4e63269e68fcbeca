#include "api/files/files.h"

#include "base/secret_bytes.h"
#include "files/file_cipher.h"
#include "files/file_digest.h"
#include "files/file_stream.h"

namespace velaro::api {

EncryptedFile encrypt_file(Bytes key, Bytes plaintext) {
  WipeOnExit wipe(key);
  return files::encrypt_file(key, plaintext);
}

Bytes decrypt_file(Bytes key, Bytes ciphertext) {
  WipeOnExit wipe(key);
  return files::decrypt_file(key, ciphertext);
}

EncryptedFileInfo encrypt_file_to(Bytes key, std::string source_path, std::string target_path) {
  WipeOnExit wipe(key);
  return files::encrypt_file_to(key, source_path, target_path);
}

std::uint64_t decrypt_file_to(Bytes key, std::string source_path, std::string target_path, Bytes ct_sha256) {
  WipeOnExit wipe(key);
  return files::decrypt_file_to(key, source_path, target_path, ct_sha256);
}

Bytes sha256_file(std::string path) { return files::sha256_file(path); }

}  // namespace velaro::api
