#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/secret_bytes.h"

// BIP-39 with the English word list: phrases of 12 to 24 words for 16 to 32
// bytes of entropy, and the seed of a phrase.
namespace velaro::account {

inline constexpr std::size_t kBip39ListSize = 2048;

// The English list, in its (alphabetical) order.
extern const std::array<std::string_view, kBip39ListSize> kBip39English;

// The word's index in the list, by exact byte comparison.
std::optional<std::uint16_t> bip39_word_index(std::string_view word);

// The phrase of 16, 20, 24, 28 or 32 bytes of entropy: the entropy followed by
// the first entropy-bits/32 bits of its SHA-256, eleven bits a word.
std::vector<std::string> bip39_words(ByteView entropy);

// The entropy back from a phrase; nothing when a word is not in the list, the
// count is not 12, 15, 18, 21 or 24, or the checksum does not match.
std::optional<SecretBytes> bip39_entropy(const std::vector<std::string>& words);

// PBKDF2-HMAC-SHA512 with 2048 rounds over the phrase, salt "mnemonic" followed
// by the passphrase, both in NFKD: 64 bytes.
SecretBytes bip39_seed(std::string_view phrase, std::string_view passphrase);

}  // namespace velaro::account
