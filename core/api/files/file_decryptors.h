#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"

// The decryptors that follow a download's file, held by the app by number
// while the download runs. Each call on one decryptor runs alone; a failed
// read and every finish end it.
namespace velaro::api::decryptors {

std::uint64_t open(ByteView key, const std::string& source_path, const std::string& target_path);
void read_to(std::uint64_t decryptor, std::uint64_t size);
std::uint64_t finish(std::uint64_t decryptor, std::uint64_t size, ByteView expected_sha256);
// Nothing for a number that names no open decryptor.
void drop(std::uint64_t decryptor);

}  // namespace velaro::api::decryptors
