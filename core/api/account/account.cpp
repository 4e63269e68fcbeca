/*
 * Connects the API to the phrase, master key and sub-account functions in velaro::account. Words
 * and passwords arrive by value, and a guard at the top of each function that takes them wipes
 * that copy on return or throw.
 */
#include "api/account/account.h"

#include "account/master_identity.h"
#include "account/mnemonic.h"
#include "account/sub_account.h"
#include "account/unicode_text.h"
#include "account/username.h"
#include "base/secret_bytes.h"

namespace velaro::api {

namespace {

// The caller's words hold the phrase: wipe this copy of them on every path.
class WipeWordsOnExit {
 public:
  // Keeps only a reference, so the vector must outlive the guard.
  explicit WipeWordsOnExit(std::vector<std::string>& words) : words_(words) {}
  WipeWordsOnExit(const WipeWordsOnExit&) = delete;
  WipeWordsOnExit& operator=(const WipeWordsOnExit&) = delete;
  ~WipeWordsOnExit() {
    for (std::string& word : words_) account::wipe_text(word);
  }

 private:
  std::vector<std::string>& words_;
};

}  // namespace

std::vector<std::string> generate_mnemonic() { return account::generate_mnemonic().words(); }

std::vector<std::string> validate_mnemonic(std::vector<std::string> words) {
  WipeWordsOnExit wipe(words);
  // The result comes from the parsed phrase and is complete before the guard wipes the argument.
  return account::parse_mnemonic(words).words();
}

MasterAccountKeys derive_master_account(std::vector<std::string> words) {
  WipeWordsOnExit wipe(words);
  SecretBytes master_key = account::parse_mnemonic(words).master_key();
  // The id has to be derived before the next line moves the key away.
  std::string id = account::derive_master_keys(master_key);
  return {std::move(master_key), std::move(id)};
}

SubAccountKeys derive_sub_account(DeriveSubAccountArgs args) {
  account::WipeTextOnExit wipe_password(args.password);
  account::SubAccountSecrets keys =
      account::derive_sub_account_keys(args.master_seed, args.username, args.password);
  // The username returned is the normalised one, so it can differ from the text passed in.
  return {std::move(keys.sid), std::move(keys.uid), std::move(keys.username), std::move(keys.ik_pub),
          std::move(keys.ik_seed)};
}

std::string normalize_username(std::string username) { return account::normalize_username(username); }

}  // namespace velaro::api
