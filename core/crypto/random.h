#pragma once

#include <cstddef>
#include <span>

#include "base/bytes.h"
#include "base/secret_bytes.h"

namespace velaro::crypto {

// Fills the buffer from the operating system's random source; fails with
// "随机数生成失败：…" when the source gives nothing.
void random_fill(std::span<std::uint8_t> out);

Bytes random_bytes(std::size_t size);
SecretBytes random_secret(std::size_t size);

}  // namespace velaro::crypto
