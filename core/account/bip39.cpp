/*
 * Converts between entropy, word phrases and seeds. Encoding appends checksum bits to the entropy
 * and cuts the result into 11-bit list indexes; decoding packs the indexes back into bits and
 * recomputes the checksum. Both directions number bits from the most significant bit of the first
 * byte, and must keep doing so to agree. The seed is stretched from the phrase's text alone and
 * does not pass through the decoder.
 */
#include "account/bip39.h"

#include <algorithm>
#include <stdexcept>

#include "account/unicode_text.h"
#include "crypto/hash.h"
#include "crypto/kdf.h"

namespace velaro::account {

namespace {

constexpr std::size_t kBitsPerWord = 11;
constexpr std::uint32_t kSeedRounds = 2048;
constexpr std::size_t kSeedSize = 64;

// Entropy of `bytes` bytes carries bytes*8/32 checksum bits.
std::size_t checksum_bits(std::size_t entropy_bytes) { return entropy_bytes / 4; }

// Index 10 is in byte 1, shifted right by 5.
bool bit_at(ByteView bits, std::size_t index) { return ((bits[index / 8] >> (7 - index % 8)) & 1U) != 0; }

void set_bit(std::span<std::uint8_t> bits, std::size_t index) {
  bits[index / 8] = static_cast<std::uint8_t>(bits[index / 8] | (0x80U >> (index % 8)));
}

}  // namespace

std::optional<std::uint16_t> bip39_word_index(std::string_view word) {
  // Binary search, which relies on the list being sorted by bytes.
  const auto found = std::lower_bound(kBip39English.begin(), kBip39English.end(), word);
  if (found == kBip39English.end() || *found != word) return std::nullopt;
  return static_cast<std::uint16_t>(found - kBip39English.begin());
}

std::vector<std::string> bip39_words(ByteView entropy) {
  if (entropy.size() < 16 || entropy.size() > 32 || entropy.size() % 4 != 0)
    throw std::invalid_argument("BIP-39 entropy must be 16 to 32 bytes, a multiple of 4");
  // The entropy and one byte for the checksum bits, which are at most eight.
  SecretBytes bits(entropy.size() + 1);
  std::copy(entropy.begin(), entropy.end(), bits.data());
  // The whole digest byte is stored, but the loop below stops at total: 16 bytes of entropy use
  // only its top 4 bits.
  bits.data()[entropy.size()] = crypto::sha256(entropy)[0];

  // 32 bytes give 256 + 8 = 264 bits, which is 24 words; the accepted sizes all divide evenly by
  // 11.
  const std::size_t total = entropy.size() * 8 + checksum_bits(entropy.size());
  std::vector<std::string> words;
  words.reserve(total / kBitsPerWord);
  for (std::size_t first = 0; first < total; first += kBitsPerWord) {
    std::size_t index = 0;
    // Eleven bits make at most 2047, so the index always fits the list.
    for (std::size_t bit = first; bit < first + kBitsPerWord; ++bit) index = (index << 1) | bit_at(bits, bit);
    words.emplace_back(kBip39English[index]);
  }
  return words;
}

std::optional<SecretBytes> bip39_entropy(const std::vector<std::string>& words) {
  if (words.size() < 12 || words.size() > 24 || words.size() % 3 != 0) return std::nullopt;
  const std::size_t total = words.size() * kBitsPerWord;
  // Of every 33 bits 32 are entropy: 24 words carry 264 bits, 256 of them entropy, so 32 bytes.
  const std::size_t entropy_bytes = total * 32 / 33 / 8;
  // Rounded up, since 12 words make 132 bits and need 17 bytes.
  SecretBytes bits((total + 7) / 8);  // zero-filled
  for (std::size_t w = 0; w < words.size(); ++w) {
    const auto index = bip39_word_index(words[w]);
    if (!index) return std::nullopt;
    for (std::size_t bit = 0; bit < kBitsPerWord; ++bit)
      if ((*index >> (kBitsPerWord - 1 - bit)) & 1U) set_bit(bits.span(), w * kBitsPerWord + bit);
  }
  SecretBytes entropy = SecretBytes::copy_of(bits.view().first(entropy_bytes));
  const Bytes digest = crypto::sha256(entropy);
  for (std::size_t bit = 0; bit < checksum_bits(entropy_bytes); ++bit)
    if (bit_at(bits, entropy_bytes * 8 + bit) != bit_at(digest, bit)) return std::nullopt;
  return entropy;
}

// Neither the words nor the checksum are checked here: any text yields a seed, so callers validate
// the phrase first.
SecretBytes bip39_seed(std::string_view phrase, std::string_view passphrase) {
  std::string password = nfkd(phrase);
  WipeTextOnExit wipe_password(password);
  std::string salt = "mnemonic" + nfkd(passphrase);
  WipeTextOnExit wipe_salt(salt);
  return crypto::pbkdf2_hmac_sha512(as_bytes(password), as_bytes(salt), kSeedRounds, kSeedSize);
}

}  // namespace velaro::account
