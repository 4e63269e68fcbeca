#pragma once

// Content sealed under a PIN agreed outside the system: Argon2id turns the PIN
// into the key of an XChaCha20-Poly1305 seal; the hint stays readable.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/secret_bytes.h"
#include "wire/message_body_records.h"

namespace velaro::messaging {

inline constexpr std::uint32_t kPinSealMemoryKib = 65536;
inline constexpr std::uint32_t kPinSealPasses = 3;

// The 32-byte key. Fails with "PIN 码参数不支持", before any work, for a memory
// cost outside 8,192 to 262,144 KiB or passes outside 1 to 10, and with
// "PIN 码计算失败：…" when Argon2 refuses (a salt under 8 bytes).
SecretBytes pin_kdf_params(ByteView pin, ByteView salt, std::uint32_t memory_kib, std::uint32_t passes);

// The encoded PinSealed record of a text, or of `media` when it is given. The
// PIN must be 4 to 8 ASCII letters or digits, else "PIN 码应为 4–8 位数字或字母";
// the hint is kept to its first 50 characters.
Bytes seal_pin(std::string_view text, const std::optional<MediaInfo>& media, std::string_view pin,
               std::string_view hint);

// Tries any PIN: "PIN 码不对" when the content does not authenticate;
// "消息格式错误" for a record, a nonce or a content that is malformed.
PinOpened open_pin(ByteView sealed, std::string_view pin);

// The hint as stored, without the PIN.
std::string pin_hint(ByteView sealed);

}  // namespace velaro::messaging
