#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"

// The chunk-wise decryptors that the app holds by number while a download
// runs. Each call on one decryptor runs alone; a failed write and every
// finish end it.
namespace velaro::api::decryptors {

std::uint64_t open(ByteView key, ByteView header, const std::string& target_path);
void write(std::uint64_t decryptor, ByteView ciphertext);
std::uint64_t finish(std::uint64_t decryptor, ByteView expected_sha256);
// Nothing for a number that names no open decryptor.
void drop(std::uint64_t decryptor);

}  // namespace velaro::api::decryptors
