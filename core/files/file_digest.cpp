/*
 * Hashes a file through one fixed 64 KiB buffer, so memory use does not grow with the file's
 * length.
 */
#include "files/file_digest.h"

#include "crypto/hash.h"
#include "files/file_format.h"
#include "files/posix_file.h"

namespace velaro::files {

Bytes sha256_file(const std::string& path) {
  InputFile file(path);
  crypto::Sha256 digest;
  Bytes block(kPieceSize);
  while (const std::size_t got = file.read_some(block)) digest.update(std::span(block).first(got));
  return digest.finish();
}

}  // namespace velaro::files
