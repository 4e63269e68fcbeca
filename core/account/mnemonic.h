#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/secret_bytes.h"

// The 24-word recovery phrase that a master identity grows from.
namespace velaro::account {

inline constexpr std::size_t kMnemonicWords = 24;

// A phrase that passed the checks: 24 words spelled as in the English list.
// The words are zero-filled when it goes.
class Mnemonic {
 public:
  explicit Mnemonic(std::vector<std::string> words) : words_(std::move(words)) {}
  Mnemonic(Mnemonic&&) = default;
  Mnemonic& operator=(Mnemonic&&) = delete;
  Mnemonic(const Mnemonic&) = delete;
  Mnemonic& operator=(const Mnemonic&) = delete;
  ~Mnemonic();

  const std::vector<std::string>& words() const { return words_; }

  // The BIP-39 seed with the empty passphrase: the 64-byte master key.
  SecretBytes master_key() const;

 private:
  std::vector<std::string> words_;
};

// A new phrase from 32 bytes of the operating system's random source; panics
// with "system RNG unavailable" when the source fails.
Mnemonic generate_mnemonic();

// Splits the items at white space, brings each word to NFKD and lower case,
// then fails with `WordCount` unless there are 24, with `UnknownWord` at the
// first word not in the list, and with `UnknownWord` at position 0 when the
// checksum does not match.
Mnemonic parse_mnemonic(const std::vector<std::string>& items);

}  // namespace velaro::account
