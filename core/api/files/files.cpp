/*
 * Unpacks the argument records of the file API and calls the cipher, the digests or the decryptor
 * table. Functions that take a key wipe their copy on every way out. Decryption during a download
 * starts with file_decryptor_new, whose number goes to each read and then to finish or drop.
 */
#include "api/files/files.h"

#include "api/files/file_decryptors.h"
#include "base/secret_bytes.h"
#include "crypto/hash.h"
#include "files/file_cipher.h"
#include "files/file_digest.h"
#include "files/file_stream.h"

namespace velaro::api {

EncryptedFile encrypt_file(EncryptFileArgs args) {
  WipeOnExit wipe(args.key);
  return files::encrypt_file(args.key, args.plaintext);
}

Bytes decrypt_file(DecryptFileArgs args) {
  WipeOnExit wipe(args.key);
  return files::decrypt_file(args.key, args.ciphertext);
}

EncryptedFileInfo encrypt_file_to(EncryptFileToArgs args) {
  WipeOnExit wipe(args.key);
  return files::encrypt_file_to(args.key, args.src_path, args.dst_path);
}

std::uint64_t decrypt_file_to(DecryptFileToArgs args) {
  WipeOnExit wipe(args.key);
  return files::decrypt_file_to(args.key, args.src_path, args.dst_path, args.ct_sha256);
}

std::uint64_t file_decryptor_new(FileDecryptorNewArgs args) {
  // The key is wiped once open returns, so the decryptor must not depend on this buffer later.
  WipeOnExit wipe(args.key);
  return decryptors::open(args.key, args.src_path, args.dst_path);
}

void file_decryptor_read(FileDecryptorReadArgs args) { decryptors::read_to(args.decryptor, args.size); }

// The number is used up even when this throws, so finish cannot be tried again.
std::uint64_t file_decryptor_finish(FileDecryptorFinishArgs args) {
  return decryptors::finish(args.decryptor, args.size, args.ct_sha256);
}

void file_decryptor_drop(FileDecryptorDropArgs args) { decryptors::drop(args.decryptor); }

Bytes sha256(Bytes data) { return crypto::sha256(data); }

Bytes sha256_file(std::string path) { return files::sha256_file(path); }

}  // namespace velaro::api
