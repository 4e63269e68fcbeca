#include "account/mnemonic.h"

#include "account/account_error.h"
#include "account/bip39.h"
#include "account/unicode_text.h"
#include "base/error.h"
#include "crypto/random.h"

namespace velaro::account {

namespace {
constexpr std::size_t kEntropySize = 32;
}  // namespace

Mnemonic::~Mnemonic() {
  for (std::string& word : words_) wipe_text(word);
}

SecretBytes Mnemonic::master_key() const {
  std::string phrase;
  WipeTextOnExit wipe_phrase(phrase);
  phrase.reserve(kMnemonicWords * 9);  // the longest words have eight letters
  for (const std::string& word : words_) {
    if (!phrase.empty()) phrase.push_back(' ');
    phrase += word;
  }
  return bip39_seed(phrase, "");
}

Mnemonic generate_mnemonic() {
  SecretBytes entropy(kEntropySize);
  try {
    crypto::random_fill(entropy.span());
  } catch (const Error&) {
    throw Panic("system RNG unavailable");
  }
  return Mnemonic(bip39_words(entropy));
}

Mnemonic parse_mnemonic(const std::vector<std::string>& items) {
  // The pieces are views into the items; the words get their exact room up
  // front, so that no copy of a word is left behind by a reallocation.
  std::vector<std::string_view> pieces;
  for (const std::string& item : items) {
    const auto split = split_at_white_space(item);
    pieces.insert(pieces.end(), split.begin(), split.end());
  }
  std::vector<std::string> words;
  words.reserve(pieces.size());
  for (const std::string_view piece : pieces) {
    std::string decomposed = nfkd(piece);
    words.push_back(to_lower(decomposed));
    wipe_text(decomposed);
  }
  Mnemonic phrase(std::move(words));
  if (phrase.words().size() != kMnemonicWords) throw AccountError::word_count(phrase.words().size());
  for (std::size_t i = 0; i < kMnemonicWords; ++i)
    if (!bip39_word_index(phrase.words()[i])) throw AccountError::unknown_word(i);
  if (!bip39_entropy(phrase.words())) throw AccountError::unknown_word(0);
  return phrase;
}

}  // namespace velaro::account
